// Stand-in for the game "QuellmarkVantorel.exe". Started with "--headless"
// and PSX_OVERLAY_CAPTURES (the builder's first start) it captures five
// kernel pages of the BIOS image in its "bios" folder and writes them as
// capture documents: first half-written, then complete, into the captures
// file and into the "<captures file>.d" folder beside it, then runs until it
// is ended. Started for play (not headless) it shows a window with what the
// launcher handed over and exits with 0 when that window is closed. In every
// mode it exits earlier when the control file says so.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>

#include "common/files.h"
#include "common/text.h"
#include "tests/standins/game_window.h"
#include "tests/standins/standin.h"
#include "builder/steps/base64.h"
#include "tests/support/standin_outputs.h"

namespace {

namespace fs = std::filesystem;
using namespace quellmark;
using namespace quellmark::standin;

struct ExitPlan {
    DWORD afterMs;
    UINT code;
};

DWORD WINAPI exitLater(void* parameter) {
    const ExitPlan plan = *static_cast<ExitPlan*>(parameter);
    Sleep(plan.afterMs);
    say("QuellmarkVantorel: exiting with code " + std::to_string(plan.code) + "\n");
    TerminateProcess(GetCurrentProcess(), plan.code);
    return 0;
}

// A game that prints all the time: a numbered line every `every` ms.
DWORD WINAPI printAllTheTime(void* parameter) {
    const DWORD every = *static_cast<DWORD*>(parameter);
    for (uint64_t line = 1;; ++line) {
        say("QuellmarkVantorel: tick " + std::to_string(line) + "\n");
        Sleep(every);
    }
}

// Written in place, not atomically, as the game's own writer does: a reader
// may see any prefix of it.
void writeInPlace(const fs::path& path, const std::string& bytes) {
    for (int attempt = 0; attempt < 50; ++attempt) {
        HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            DWORD written = 0;
            WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
            CloseHandle(file);
            return;
        }
        Sleep(10);  // the builder may be reading it right now
    }
    say("QuellmarkVantorel: cannot write " + pathToUtf8(path) + "\n");
}

std::set<int> pageList(const std::string& text) {
    std::set<int> pages;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find(',', at);
        if (end == std::string::npos) end = text.size();
        if (end > at) pages.insert(std::stoi(text.substr(at, end - at)));
        at = end + 1;
    }
    return pages;
}

std::string document(const Run& run, const std::string& openbios, const std::vector<int>& pages) {
    const std::set<int> skipped = pageList(run.control("skip_pages"));
    const std::string corrupt = run.control("corrupt_page");
    std::string text = "[";
    for (const int index : pages) {
        if (skipped.count(index) != 0) continue;
        std::string page = testing::capturedPage(openbios, index);
        if (corrupt == std::to_string(index)) page[0x40] ^= 0x01;
        char address[16];
        std::snprintf(address, sizeof address, "0x%08X", 0x80000000u + static_cast<unsigned>(index) * 0x1000u);
        if (text.size() > 1) text += ",\n ";
        text += "{\"address\": \"" + std::string(address) + "\", \"size\": " + std::to_string(page.size()) +
                ", \"bytes_b64\": \"" + builder::base64Encode(page) + "\"}";
    }
    return text + "]\n";
}

int writeCaptures(const Run& run, const fs::path& captures) {
    std::string openbios;
    try {
        openbios = readFileBytes(run.folder() / "bios" / "openbios.bin");
    } catch (const std::exception& error) {
        say(std::string("QuellmarkVantorel: no BIOS image: ") + error.what() + "\n");
        return 3;
    }
    const auto pause = static_cast<DWORD>(run.controlNumber("capture_delay_ms", 300));
    say("QuellmarkVantorel: capturing kernel pages into " + pathToUtf8(captures) + "\n");
    const std::string first = document(run, openbios, {0, 1, 4});  // page 4 is one nobody asks for
    writeInPlace(captures, first.substr(0, first.size() / 2));
    Sleep(pause);
    writeInPlace(captures, first);

    fs::path folder = captures;
    folder += L".d";
    fs::create_directories(folder);
    const std::string second = document(run, openbios, {2, 3});
    writeInPlace(folder / "pages-0002.json", second.substr(0, second.size() / 2));
    Sleep(pause);
    writeInPlace(folder / "pages-0002.json", second);
    say("QuellmarkVantorel: captures written\n");
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    Run run(argc, argv);
    const bool headless = std::find(run.args().begin(), run.args().end(), "--headless") != run.args().end();
    say(std::string("QuellmarkVantorel (stand-in) started") + (headless ? " headless" : "") + "\n");
    if (run.control("linger") == "1") run.startLingering();

    static ExitPlan plan{};
    if (const int64_t after = run.controlNumber("exit_after_ms", -1); after >= 0) {
        plan = {static_cast<DWORD>(after), static_cast<UINT>(run.controlNumber("exit_code", 0))};
        CloseHandle(CreateThread(nullptr, 0, exitLater, &plan, 0, nullptr));
    }
    static DWORD printEvery = 0;
    if (const int64_t every = run.controlNumber("print_every_ms", -1); every >= 0) {
        printEvery = static_cast<DWORD>(every);
        CloseHandle(CreateThread(nullptr, 0, printAllTheTime, &printEvery, 0, nullptr));
    }
    if (const int64_t delay = run.controlNumber("start_delay_ms", 0); delay > 0) Sleep(static_cast<DWORD>(delay));

    const DWORD length = GetEnvironmentVariableW(L"PSX_OVERLAY_CAPTURES", nullptr, 0);
    if (headless && length > 0) {
        std::wstring captures(length, L'\0');
        captures.resize(GetEnvironmentVariableW(L"PSX_OVERLAY_CAPTURES", captures.data(), length));
        if (const int failed = writeCaptures(run, captures); failed != 0) return run.finish(failed);
    }
    if (!headless && run.control("no_window") != "1" && showHandOverWindow(describeHandOver(run.folder()))) {
        say("QuellmarkVantorel: window closed\n");
        return run.finish(0);
    }
    for (;;) Sleep(1000);
}
