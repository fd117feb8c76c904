// Running one shipped tool to its end with its output captured into the
// build log, and checking shipped or produced files against the recipe.
#pragma once

#include <filesystem>
#include <string>

#include "builder/build_context.h"
#include "common/child_process.h"

namespace quellmark::builder {

enum class ToolOutput { LogOnly, Keep };

// Runs the tool in the work folder. Its output goes to the build log as it
// arrives, so a talkative tool costs the builder no memory; with
// ToolOutput::Keep it is also returned. Fails with "<label> failed (exit
// <code>). See the build log." on a non-zero exit. Whatever the tool leaves
// running is ended with it.
std::string runTool(BuildContext& context, const ArgumentList& arguments, const std::wstring& environment,
                    const std::string& label, ToolOutput keep = ToolOutput::LogOnly);

// Fails with "<label> is missing: <name>" or "<label> does not match the tested release (<name>)."
void verifyFileHash(const std::filesystem::path& path, const std::string& expected, const std::string& label);

}  // namespace quellmark::builder
