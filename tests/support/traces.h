// Reading back what the stand-ins were given. Every stand-in run writes
// <program folder>\trace\<stem>-<pid>.txt: "cmdline=", "cwd=", one "arg="
// per argument (argv[0] first), one "env=NAME=VALUE" per environment entry
// in the order the process saw them, then notes of its own ("started=",
// "ended=" in 100 ns units of the system clock, "linger=<pid>", ...).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quellmark::testing {

struct Trace {
    uint32_t pid = 0;
    std::string cmdline;
    std::string cwd;
    std::vector<std::string> args;
    std::vector<std::string> env;  // NAME=VALUE
    std::vector<std::pair<std::string, std::string>> notes;

    // The value of a variable, the name compared without regard to ASCII case.
    std::optional<std::string> envValue(const std::string& name) const;
    // Every variable whose upper-cased name begins with prefix.
    std::vector<std::string> envStartingWith(const std::string& prefix) const;
    std::string note(const std::string& key) const;  // empty when absent
};

Trace parseTrace(const std::string& text);
// The traces of one program, ordered by their "started" note.
std::vector<Trace> readTraces(const std::filesystem::path& programFolder, const std::string& stem);
// Removes a program folder's traces, e.g. between two builds in one installation.
void clearTraces(const std::filesystem::path& programFolder);

}  // namespace quellmark::testing
