// The recipe.json of a kit: the recorded digests of the tested release,
// taken from the oracle's expected build, and of the kit's own files as
// shipped (which the launcher's support report checks; the builder does not
// read them).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "common/json.h"
#include "quellmark_version.h"
#include "tests/support/expected_build.h"

namespace quellmark::testing {

inline const std::string recipeVersion = releaseVersion;
inline const std::string extraSeedsPath = "quorrix/seeds/extra_functions.txt";

struct RecipeDisc {
    uint64_t size = 0;
    std::string sha256;
    std::string programIdentifier;
    std::string programSha256;
    std::string programFile;
};

// kitFiles: (path below the kit folder with forward slashes, contents).
JsonValue kitRecipe(const RecipeDisc& disc, const ExpectedBuild& build, int bootTimeoutSeconds,
                    const std::string& cacheDir, const std::vector<std::pair<std::string, std::string>>& kitFiles);

}  // namespace quellmark::testing
