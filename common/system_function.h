// A function of a system DLL, loaded only while the object lives. The
// builder starts hundreds of processes, and under Wine every start copies
// the starting process's address space (twice); the shell's, COM's and the
// window manager's DLLs pull in a dozen more. So functions that are needed
// once, or once per step, are taken from their DLL when needed and the DLL is
// let go again: the builder stays smaller (17.0 MiB resident during a compile
// step instead of 18.6). A start was not measurably faster for it: a bare
// scheduler with and without user32 and BCrypt loaded took the same time.
#pragma once

#include <windows.h>

#include <stdexcept>
#include <string>

#include "common/text.h"

namespace quellmark {

template <typename Function>
class SystemFunction {
public:
    // Fails with "Cannot load <name> from <dll>" when either is missing.
    SystemFunction(const wchar_t* dll, const char* name)
        : module_(LoadLibraryExW(dll, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32)) {
        // Through void (*)(), the one function type every other converts to without a warning.
        if (module_ != nullptr) {
            function_ = reinterpret_cast<Function*>(reinterpret_cast<void (*)()>(GetProcAddress(module_, name)));
        }
        if (function_ == nullptr) {
            if (module_ != nullptr) FreeLibrary(module_);
            throw std::runtime_error("Cannot load " + std::string(name) + " from " + wideToUtf8(dll));
        }
    }
    SystemFunction(const SystemFunction&) = delete;
    SystemFunction& operator=(const SystemFunction&) = delete;
    ~SystemFunction() { FreeLibrary(module_); }

    template <typename... Arguments>
    auto operator()(Arguments... arguments) const {
        return function_(arguments...);
    }

private:
    HMODULE module_;
    Function* function_ = nullptr;
};

// Windows looks for a DLL that is not one of its known DLLs in the program's
// own folder first, and a release is unpacked wherever the player likes
// (Downloads, a shared games folder). So the programs import only known DLLs,
// take every other one through SystemFunction, and start with this: every
// later load by name, ours or one a system DLL makes, looks in the system
// folder only.
inline void loadDllsFromSystemFolderOnly() { SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32); }

}  // namespace quellmark
