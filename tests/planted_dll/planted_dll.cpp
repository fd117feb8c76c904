// A DLL that someone planted beside our programs under the name of a system
// DLL they use (dwmapi.dll, bcrypt.dll). It exports the functions the
// programs take from those DLLs, each failing, and when it is loaded it
// leaves "<its file name>.loaded" beside itself, holding the program that
// loaded it. Tests copy it under each name and look for that file.
#include <windows.h>

#include <string>

namespace {

void leaveMarker(HINSTANCE self) {
    wchar_t own[MAX_PATH] = {};
    wchar_t loader[MAX_PATH] = {};
    GetModuleFileNameW(self, own, MAX_PATH);
    const DWORD loaderLength = GetModuleFileNameW(nullptr, loader, MAX_PATH);
    const std::wstring marker = std::wstring(own) + L".loaded";
    HANDLE file = CreateFileW(marker.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    WriteFile(file, loader, loaderLength * sizeof(wchar_t), &written, nullptr);
    CloseHandle(file);
}

constexpr LONG notSupported = static_cast<LONG>(0xC00000BB);  // STATUS_NOT_SUPPORTED
constexpr LONG notImplemented = static_cast<LONG>(0x80004001);  // E_NOTIMPL

}  // namespace

extern "C" {

BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) leaveMarker(self);
    return TRUE;
}

// dwmapi.dll
__declspec(dllexport) LONG WINAPI DwmSetWindowAttribute(HWND, DWORD, const void*, DWORD) { return notImplemented; }

// bcrypt.dll
__declspec(dllexport) LONG WINAPI BCryptOpenAlgorithmProvider(void**, const wchar_t*, const wchar_t*, ULONG) {
    return notSupported;
}
__declspec(dllexport) LONG WINAPI BCryptCreateHash(void*, void**, UCHAR*, ULONG, UCHAR*, ULONG, ULONG) {
    return notSupported;
}
__declspec(dllexport) LONG WINAPI BCryptHashData(void*, UCHAR*, ULONG, ULONG) { return notSupported; }
__declspec(dllexport) LONG WINAPI BCryptFinishHash(void*, UCHAR*, ULONG, ULONG) { return notSupported; }
__declspec(dllexport) LONG WINAPI BCryptDestroyHash(void*) { return notSupported; }
__declspec(dllexport) LONG WINAPI BCryptCloseAlgorithmProvider(void*, ULONG) { return notSupported; }

}  // extern "C"
