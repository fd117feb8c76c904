// What every tool the builder runs gets: the shipped toolchain folder, a
// search path holding only that folder and the system's own, an environment
// without the launcher's game variables, and folder names it can open.
#pragma once

#include <filesystem>
#include <string>

#include "builder/build_context.h"
#include "common/child_process.h"

namespace quellmark::builder {

// kit\toolchain\bin
std::filesystem::path toolchainBinFolder(const BuildContext& context);
// "<toolchain bin>;<system folder>;<Windows folder>", nothing of the user's PATH.
std::wstring toolSearchPath(const BuildContext& context);
// PATH, TEMP and TMP set for the tools, then the caller's changes in order
// (a caller's pair overrides the defaults; an empty value removes the variable).
std::wstring toolchainEnvironment(const BuildContext& context, const EnvironmentChanges& changes = {});
// The folder itself when its name fits the ANSI code page, else its short
// (8.3) name; fails when neither can be handed to the tools.
std::filesystem::path toolSafePath(const std::filesystem::path& path);

}  // namespace quellmark::builder
