// window_texts.exe <title prefix> <output file>
//
// Writes, in UTF-8, the texts of every visible top-level window whose title
// starts with the prefix: the title, then each visible control's text (and
// whether it is ticked or greyed out), and each row of a list view (the
// installer's details list, which answers only with its text in its own
// process's memory). The installer tests read the wizard's pages with it, as
// a player reads them.
#include <windows.h>

#include <commctrl.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/files.h"
#include "common/text.h"

namespace {

using quellmark::wideToUtf8;

std::wstring windowText(HWND window) {
    wchar_t text[4096] = {};
    DWORD_PTR copied = 0;
    SendMessageTimeoutW(window, WM_GETTEXT, std::size(text), reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 2000,
                        &copied);
    return text;
}

// The rows of another process's list view: the item and its text buffer live in that process.
std::vector<std::wstring> listViewRows(HWND list) {
    std::vector<std::wstring> rows;
    DWORD processId = 0;
    GetWindowThreadProcessId(list, &processId);
    const HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, processId);
    if (process == nullptr) return rows;
    constexpr int textChars = 4096;
    void* remote = VirtualAllocEx(process, nullptr, sizeof(LVITEMW) + textChars * sizeof(wchar_t),
                                  MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    if (remote != nullptr) {
        auto* remoteText = reinterpret_cast<wchar_t*>(static_cast<char*>(remote) + sizeof(LVITEMW));
        const auto count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
        for (int row = 0; row < count; ++row) {
            LVITEMW item{};  // column 0
            item.pszText = remoteText;
            item.cchTextMax = textChars;
            std::vector<wchar_t> text(textChars, L'\0');
            if (!WriteProcessMemory(process, remote, &item, sizeof(item), nullptr) ||
                !WriteProcessMemory(process, remoteText, text.data(), sizeof(wchar_t), nullptr)) {
                break;
            }
            SendMessageW(list, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(remote));
            if (!ReadProcessMemory(process, remoteText, text.data(), textChars * sizeof(wchar_t), nullptr)) break;
            text.back() = L'\0';
            rows.emplace_back(text.data());
        }
        VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    }
    CloseHandle(process);
    return rows;
}

struct Search {
    std::wstring prefix;
    std::string out;
};

BOOL CALLBACK writeControl(HWND control, LPARAM lParam) {
    auto& search = *reinterpret_cast<Search*>(lParam);
    wchar_t className[256] = {};
    GetClassNameW(control, className, static_cast<int>(std::size(className)));
    // The details list counts while hidden behind "Show details"; other hidden controls do not.
    if (std::wstring(className) == WC_LISTVIEWW) {
        for (const std::wstring& row : listViewRows(control)) search.out += "row: " + wideToUtf8(row) + "\n";
    } else if (IsWindowVisible(control)) {
        const std::wstring text = windowText(control);
        if (!text.empty()) search.out += "text: " + wideToUtf8(text) + "\n";
        // What a player sees of a control besides its text: a tick, and a greyed-out field.
        if (!text.empty() && std::wstring(className) == WC_BUTTONW &&
            SendMessageW(control, BM_GETCHECK, 0, 0) == BST_CHECKED)
            search.out += "ticked: " + wideToUtf8(text) + "\n";
        if (!text.empty() && !IsWindowEnabled(control)) search.out += "disabled: " + wideToUtf8(text) + "\n";
    }
    return TRUE;
}

BOOL CALLBACK writeWindow(HWND window, LPARAM lParam) {
    auto& search = *reinterpret_cast<Search*>(lParam);
    if (!IsWindowVisible(window)) return TRUE;
    const std::wstring title = windowText(window);
    if (title.rfind(search.prefix, 0) != 0) return TRUE;
    search.out += "window: " + wideToUtf8(title) + "\n";
    EnumChildWindows(window, writeControl, lParam);
    return TRUE;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 3) return 2;
    Search search{argv[1], {}};
    EnumWindows(writeWindow, reinterpret_cast<LPARAM>(&search));
    quellmark::writeFileAtomic(std::filesystem::path(argv[2]), search.out);
    return search.out.empty() ? 1 : 0;
}
