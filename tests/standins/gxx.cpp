// Stand-in for the linker driver "g++.exe <args> @<response file> -o <exe>":
// reads every object and library the response file names, starts from the
// game template (the ".exe" among them), appends a manifest of what was
// linked and sets a fresh time stamp and checksum, so every link gives a
// different file with the same normalised digest.
#include <windows.h>

#include <ctime>
#include <filesystem>

#include "common/files.h"
#include "common/text.h"
#include "tests/standins/standin.h"
#include "tests/support/standin_outputs.h"

namespace {

namespace fs = std::filesystem;
using namespace quellmark;
using namespace quellmark::standin;

std::string trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// The response file is in the ANSI code page, as the builder writes it and
// the real toolchain reads it.
std::wstring fromAnsiCodePage(const std::string& text) {
    if (text.empty()) return {};
    const int size = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(size), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
    return wide;
}

// Waits until another program (a scanner beside the test) holds path
// without sharing deletion, so that the builder's move of it meets the hold
// however fast it comes; gives up after limit milliseconds.
void waitUntilHeld(const fs::path& path, int64_t limit) {
    const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(limit);
    while (GetTickCount64() < deadline) {
        const HANDLE handle = CreateFileW(path.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                          nullptr, OPEN_EXISTING, 0, nullptr);
        if (handle == INVALID_HANDLE_VALUE && GetLastError() == ERROR_SHARING_VIOLATION) return;
        if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
        Sleep(10);
    }
    say("g++: " + pathToUtf8(path) + " was not held within " + std::to_string(limit) + " ms\n");
}

int link(Run& run) {
    const std::vector<std::string>& args = run.args();
    std::vector<std::string> arguments;
    std::string response, output;
    for (size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "-o" && i + 1 < args.size()) {
            output = args[++i];
        } else if (!args[i].empty() && args[i][0] == '@') {
            response = args[i].substr(1);
        } else {
            arguments.push_back(args[i]);
        }
    }
    if (response.empty() || output.empty()) {
        say("g++: fatal error: expected @<response file> -o <output>\n");
        return 1;
    }
    std::string text;
    try {
        text = readFileBytes(utf8ToWide(response));
    } catch (const std::exception&) {
        say("g++: error: " + response + ": No such file or directory\n");
        return 1;
    }
    std::string gameTemplate;
    std::vector<testing::LinkPiece> pieces;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        const std::string entry = trimmed(text.substr(at, end - at));
        at = end + 1;
        if (entry.empty()) continue;
        if (entry.size() < 2 || entry.front() != '"' || entry.back() != '"') {
            pieces.push_back({entry, "", ""});
            continue;
        }
        const fs::path path = fs::path(fromAnsiCodePage(entry.substr(1, entry.size() - 2))).make_preferred();
        std::string bytes;
        try {
            bytes = readFileBytes(path);
        } catch (const std::exception&) {
            say("g++: error: " + pathToUtf8(path) + ": No such file or directory\n");
            return 1;
        }
        if (gameTemplate.empty() && path.extension() == ".exe") {
            gameTemplate = std::move(bytes);
        } else {
            pieces.push_back({"", pathToUtf8(path.filename()), std::move(bytes)});
        }
    }
    if (gameTemplate.empty()) {
        say("g++: error: the game runtime (.exe) is not among the link inputs\n");
        return 1;
    }
    const auto stamp = static_cast<uint32_t>(std::time(nullptr));
    const uint32_t checksum = static_cast<uint32_t>(GetTickCount64()) ^ (GetCurrentProcessId() << 12);
    std::string image = testing::linkedExecutable(gameTemplate, testing::linkManifest(arguments, pieces), stamp, checksum);
    if (run.fault("short_output") == "1") image = "MZ too short";
    if (run.fault("wrong_output") == "1") image[image.size() - 2] ^= 0x01;
    if (run.fault("skip_output") != "1") writeFileAtomic(utf8ToWide(output), image);
    if (const int64_t limit = run.controlNumber("wait_until_held_ms", 0); limit > 0) waitUntilHeld(utf8ToWide(output), limit);
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    Run run(argc, argv);
    run.applyToolControl();
    return run.finish(link(run));
}
