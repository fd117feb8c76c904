// The small text files of an installation: the game configuration, the two
// kernel configurations, the overlay compiler script, the runtime headers
// and libraries, and the default key layout.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace quellmark::testing {

inline const std::string demoCacheDir = "kqtr-04170";

std::string gameToml(int compileUnits);
std::string openBiosToml();
std::string scph1001Toml();
std::string compileOverlaysScript();
std::string defaultKeyLayout();
// (path below the kit folder with forward slashes, contents)
std::vector<std::pair<std::string, std::string>> runtimeFiles();

}  // namespace quellmark::testing
