// scanner_helper running beside a test: a stand-in for the virus scanner,
// indexer or sync tool of a player's PC, watching one folder tree. It is
// ready once it says it watches, and ends with this object (its job is
// killed on close).
#pragma once

#include <windows.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "common/child_process.h"

namespace quellmark::testing {

class ScannerBeside {
public:
    // mode "hold" (each new file held holdMs, a program holdProgramMs when
    // given), "quarantine" (each new .exe deleted) or "list" (each new path
    // written into listFile).
    ScannerBeside(const std::wstring& program, const std::wstring& mode, const std::filesystem::path& folder,
                  int holdMs = 150, int holdProgramMs = 0, const std::filesystem::path& listFile = {}) {
        ArgumentList arguments{program, mode, folder.wstring()};
        if (mode == L"list") arguments.push_back(listFile.wstring());
        if (mode == L"hold") arguments.push_back(std::to_wstring(holdMs));
        if (mode == L"hold" && holdProgramMs > 0) arguments.push_back(std::to_wstring(holdProgramMs));
        process_.start(arguments, L"", L"", true, 0);
        const ULONGLONG deadline = GetTickCount64() + 30000;
        while (output().find("watching") == std::string::npos) {
            if (WaitForSingleObject(process_.process(), 20) != WAIT_TIMEOUT || GetTickCount64() > deadline) {
                throw std::runtime_error("scanner_helper did not start watching: " + output_);
            }
        }
    }

    // What it printed so far ("removed <path>" for each file it took).
    const std::string& output() {
        output_ += process_.readAvailable();
        return output_;
    }

private:
    ChildProcess process_;
    std::string output_;
};

}  // namespace quellmark::testing
