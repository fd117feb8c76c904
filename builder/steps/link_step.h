// Linking the game: a response file of the recipe's objects and libraries,
// one g++ run in the work folder, the normalised digest of the result checked
// against the recipe, then the executable moved into the game folder.
#pragma once

#include <filesystem>
#include <string>

#include "builder/build_context.h"
#include "common/json.h"

namespace quellmark::builder {

void runLinkStep(BuildContext& context);

// The path with forward slashes, in double quotes, nothing escaped.
std::wstring quoteResponsePath(const std::filesystem::path& path);

// The text of "link.rsp" (before conversion to the ANSI code page): every
// "inputs" entry, then every "libs" entry, one per line, each line ended by LF.
std::wstring buildResponseText(const std::filesystem::path& kitFolder, const std::filesystem::path& workFolder,
                               const JsonValue& link);

}  // namespace quellmark::builder
