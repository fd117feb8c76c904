// The system's game controller DLL (xinput1_4.dll), as a test puts it in
// place of the real one in the test prefix's system folder: the machines the
// tests run on have no controller. Controller 0 (or the slot the file names)
// has whatever state a test writes into "xinput-standin.txt" beside this DLL,
// read afresh on every call:
//
//   slot=0          the slot the controller is in (0 to 3); the others are empty
//   buttons=4096    the XINPUT_GAMEPAD_* button bits, decimal or 0x hex
//   lx=0  ly=0      the left stick, -32768 to 32767
//
// Without the file no controller is connected.
#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// The layouts of the system's header, spelt out so that the exports below
// are ours and not redeclarations of its imports.
struct Gamepad {
    WORD buttons;
    BYTE leftTrigger;
    BYTE rightTrigger;
    SHORT thumbLX;
    SHORT thumbLY;
    SHORT thumbRX;
    SHORT thumbRY;
};

struct State {
    DWORD packetNumber;
    Gamepad gamepad;
};

struct Vibration {
    WORD leftMotorSpeed;
    WORD rightMotorSpeed;
};

struct Capabilities {
    BYTE type;
    BYTE subType;
    WORD flags;
    Gamepad gamepad;
    Vibration vibration;
};

HINSTANCE self = nullptr;
std::string lastText;
DWORD packetNumber = 0;

// The state file's text, or nothing when there is none.
bool readStateFile(std::string& text) {
    wchar_t path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(self, path, MAX_PATH);
    std::wstring file(path, length);
    file = file.substr(0, file.find_last_of(L'\\') + 1) + L"xinput-standin.txt";
    // Shared for delete: the test replaces the file while we may be reading it.
    HANDLE handle = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    char buffer[1024];
    DWORD read = 0;
    text.clear();
    while (ReadFile(handle, buffer, sizeof buffer, &read, nullptr) && read > 0) text.append(buffer, read);
    CloseHandle(handle);
    return true;
}

long valueOf(const std::string& text, const char* key, long fallback) {
    const std::string prefix = std::string(key) + "=";
    for (size_t at = 0; at < text.size();) {
        const size_t end = text.find('\n', at);
        const std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (line.rfind(prefix, 0) == 0) return std::strtol(line.c_str() + prefix.size(), nullptr, 0);
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return fallback;
}

}  // namespace

extern "C" {

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) self = instance;
    return TRUE;
}

__declspec(dllexport) DWORD WINAPI XInputGetState(DWORD slot, State* state) {
    if (state == nullptr || slot > 3) return ERROR_BAD_ARGUMENTS;
    std::string text;
    if (!readStateFile(text) || valueOf(text, "slot", 0) != static_cast<long>(slot)) return ERROR_DEVICE_NOT_CONNECTED;
    if (text != lastText) {
        lastText = text;
        ++packetNumber;
    }
    *state = State{};
    state->packetNumber = packetNumber;
    state->gamepad.buttons = static_cast<WORD>(valueOf(text, "buttons", 0));
    state->gamepad.thumbLX = static_cast<SHORT>(valueOf(text, "lx", 0));
    state->gamepad.thumbLY = static_cast<SHORT>(valueOf(text, "ly", 0));
    return ERROR_SUCCESS;
}

__declspec(dllexport) DWORD WINAPI XInputGetCapabilities(DWORD slot, DWORD, Capabilities* capabilities) {
    if (capabilities == nullptr || slot > 3) return ERROR_BAD_ARGUMENTS;
    std::string text;
    if (!readStateFile(text) || valueOf(text, "slot", 0) != static_cast<long>(slot)) return ERROR_DEVICE_NOT_CONNECTED;
    *capabilities = Capabilities{};
    capabilities->type = 1;     // XINPUT_DEVTYPE_GAMEPAD
    capabilities->subType = 1;  // XINPUT_DEVSUBTYPE_GAMEPAD
    return ERROR_SUCCESS;
}

__declspec(dllexport) DWORD WINAPI XInputSetState(DWORD slot, Vibration*) {
    if (slot > 3) return ERROR_BAD_ARGUMENTS;
    std::string text;
    if (!readStateFile(text) || valueOf(text, "slot", 0) != static_cast<long>(slot)) return ERROR_DEVICE_NOT_CONNECTED;
    return ERROR_SUCCESS;
}

__declspec(dllexport) void WINAPI XInputEnable(BOOL) {}

}  // extern "C"
