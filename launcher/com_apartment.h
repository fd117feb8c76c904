// COM on the window thread. ShellExecuteW, which opens the logs and saves
// folders, may hand its work to shell extensions, which are COM objects:
// the thread that calls it must have COM initialised, single-threaded as a
// thread with windows must be. The apartment lives as long as the object.
#pragma once

#include <objbase.h>

namespace quellmark::launcher {

class ComApartment {
public:
    // S_FALSE (this thread had COM already) also counts and is balanced; a
    // thread in the other kind of apartment keeps it, and ShellExecuteW runs there.
    ComApartment() : initialised_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE))) {}
    ~ComApartment() {
        if (initialised_) CoUninitialize();
    }
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;

private:
    bool initialised_;
};

}  // namespace quellmark::launcher
