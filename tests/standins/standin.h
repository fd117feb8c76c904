// What every stand-in program shares: the trace of what it was given, the
// control file that chooses its fault modes, and the common faults (delay,
// exit code, crash, lingering background process). See README.md for the
// keys.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace quellmark::standin {

class Run {
public:
    // A copy started with "--standin-linger" only sleeps until it is ended.
    // Otherwise writes the trace and reads the control file.
    Run(int argc, wchar_t** argv);

    const std::vector<std::string>& args() const { return args_; }  // UTF-8, argv[0] first
    const std::filesystem::path& folder() const { return folder_; }  // the program's own folder
    const std::string& stem() const { return stem_; }

    // The value of "<stem>.<key>" from the control file; empty when not set.
    std::string control(const std::string& key) const;
    int64_t controlNumber(const std::string& key, int64_t fallback) const;
    // A fault key's value, or empty when "fault_when" names text this run's
    // command line does not contain.
    std::string fault(const std::string& key) const;

    // The faults every tool shares, in this order: linger, delay_ms,
    // hang_unless, output_bytes, then crash or exit_code.
    void applyToolControl();
    void startLingering();

    void note(const std::string& key, const std::string& value);  // adds a line to the trace
    int finish(int exitCode);  // notes the end time and returns the code

private:
    void writeTrace() const;

    std::vector<std::string> args_;
    std::filesystem::path folder_;
    std::string stem_;
    std::string header_;  // cmdline, cwd, args and environment
    std::vector<std::pair<std::string, std::string>> notes_;
    std::vector<std::pair<std::string, std::string>> control_;
};

// Writes to standard output, unbuffered (a crash must not lose it).
void say(const std::string& text);
// Ends the process with the access-violation code 0xC0000005, as a crash would.
[[noreturn]] void crash();
// System time in 100 ns units, comparable between processes.
uint64_t systemTimeNow();
// The argument that follows the first `name` (after argv[0]), or empty.
std::string optionValue(const std::vector<std::string>& args, const std::string& name);

}  // namespace quellmark::standin
