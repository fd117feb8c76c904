// The whole build as one call: options, folders, log, recipe, the steps in
// their fixed order, the build stamp, and the single "ERROR" line on failure.
#pragma once

#include <string>
#include <vector>

namespace quellmark::builder {

// arguments excludes the program name; returns the process exit code (0 or 1).
int runBuilder(const std::vector<std::wstring>& arguments);

}  // namespace quellmark::builder
