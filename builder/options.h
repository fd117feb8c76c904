// The builder's command line. The launcher passes no arguments, so every
// option has a default; the options serve manual runs and tests.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quellmark::builder {

struct BuilderOptions {
    std::optional<std::filesystem::path> root;  // absolute
    std::optional<std::filesystem::path> disc;  // absolute
    std::optional<std::filesystem::path> log;   // absolute
    int32_t jobs = 0;
    bool keepWork = false;
};

// arguments excludes the program name. Fails with "Unknown option <argument>",
// "Missing value for <option>" or, for a bad --jobs value, "stoi".
BuilderOptions parseOptions(const std::vector<std::wstring>& arguments);

}  // namespace quellmark::builder
