#include "tests/support/traces.h"

#include <algorithm>

#include "common/files.h"
#include "common/text.h"

namespace quellmark::testing {
std::optional<std::string> Trace::envValue(const std::string& name) const {
    for (const std::string& entry : env) {
        const size_t equals = entry.find('=', 1);
        if (equals != std::string::npos && asciiUpper(entry.substr(0, equals)) == asciiUpper(name)) return entry.substr(equals + 1);
    }
    return std::nullopt;
}

std::vector<std::string> Trace::envStartingWith(const std::string& prefix) const {
    std::vector<std::string> found;
    for (const std::string& entry : env) {
        if (asciiUpper(entry).rfind(asciiUpper(prefix), 0) == 0) found.push_back(entry);
    }
    return found;
}

std::string Trace::note(const std::string& key) const {
    for (const auto& [name, value] : notes) {
        if (name == key) return value;
    }
    return {};
}

Trace parseTrace(const std::string& text) {
    Trace trace;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        const size_t equals = line.find('=');
        if (equals == std::string::npos) continue;
        const std::string key = line.substr(0, equals);
        const std::string value = line.substr(equals + 1);
        if (key == "cmdline") trace.cmdline = value;
        else if (key == "cwd") trace.cwd = value;
        else if (key == "arg") trace.args.push_back(value);
        else if (key == "env") trace.env.push_back(value);
        else if (key == "pid") trace.pid = static_cast<uint32_t>(std::stoul(value));
        else trace.notes.emplace_back(key, value);
    }
    return trace;
}

std::vector<Trace> readTraces(const std::filesystem::path& programFolder, const std::string& stem) {
    std::vector<Trace> traces;
    const std::filesystem::path folder = programFolder / "trace";
    if (!std::filesystem::is_directory(folder)) return traces;
    const std::string prefix = stem + "-";
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = pathToUtf8(entry.path().filename());
        if (entry.path().extension() != ".txt" || name.rfind(prefix, 0) != 0) continue;
        // "g++-12.txt" must not count as a trace of "g": the rest is the pid.
        const std::string pid = name.substr(prefix.size(), name.size() - prefix.size() - 4);
        if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos) continue;
        Trace trace = parseTrace(readFileBytes(entry.path()));
        trace.pid = static_cast<uint32_t>(std::stoul(pid));
        traces.push_back(std::move(trace));
    }
    std::sort(traces.begin(), traces.end(), [](const Trace& a, const Trace& b) {
        const std::string x = a.note("started"), y = b.note("started");
        return x.size() != y.size() ? x.size() < y.size() : x < y;
    });
    return traces;
}

void clearTraces(const std::filesystem::path& programFolder) {
    std::error_code ignored;
    std::filesystem::remove_all(programFolder / "trace", ignored);
}

}  // namespace quellmark::testing
