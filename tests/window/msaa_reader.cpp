// A screen reader's view of a window, for the window tests: it reads a
// window's client object through Microsoft Active Accessibility from its own
// process, as a screen reader does, and prints each child as a reader would
// speak it ("PLAY QUELLMARK, push button"), one line per element.
//
//   msaa_reader read <window> [--locations]   every child; with its screen rectangle
//   msaa_reader press <window> <name>         the default action of the child with that name
//   msaa_reader events <window> <stop event> <stop name> <timeout ms>
//       prints "listening", then every WinEvent of the window's client object
//       with the element it names (as that element is when it is read), until
//       an event of the kind <stop event> ("name change", "focus", ...) names
//       an element called <stop name>
//
// <window> is a handle in decimal or a window class name.
// Exit codes: 0 done, 2 the window shows no elements (or none with that
// name), 3 an accessibility call failed, 4 the events timed out, 1 usage.
#include <windows.h>
#include <oleacc.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

void print(const std::wstring& line) {
    const std::wstring text = line + L"\r\n";
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                         nullptr);
    std::string bytes(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size, nullptr, nullptr);
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

template <typename T>
class ComRef {
public:
    ComRef() = default;
    ComRef(const ComRef&) = delete;
    ComRef& operator=(const ComRef&) = delete;
    ~ComRef() {
        if (pointer_ != nullptr) pointer_->Release();
    }
    T** out() { return &pointer_; }
    T* operator->() const { return pointer_; }
    explicit operator bool() const { return pointer_ != nullptr; }

private:
    T* pointer_ = nullptr;
};

std::wstring takeText(BSTR text) {
    std::wstring result = text != nullptr ? std::wstring(text, SysStringLen(text)) : std::wstring();
    SysFreeString(text);
    return result;
}

VARIANT childVariant(LONG id) {
    VARIANT child{};
    child.vt = VT_I4;
    child.lVal = id;
    return child;
}

std::wstring roleText(DWORD role) {
    wchar_t text[128] = {};
    GetRoleTextW(role, text, 128);
    return text;
}

std::wstring stateText(DWORD bit) {
    wchar_t text[128] = {};
    GetStateTextW(bit, text, 128);
    return text;
}

// What a reader says for a child: name, role, value and the states a
// player hears, in that order, joined with commas.
std::wstring describe(IAccessible* object, LONG id, bool withLocation) {
    const VARIANT child = childVariant(id);
    std::vector<std::wstring> parts;
    BSTR text = nullptr;
    if (SUCCEEDED(object->get_accName(child, &text))) parts.push_back(takeText(text));
    VARIANT role{};
    if (SUCCEEDED(object->get_accRole(child, &role)) && role.vt == VT_I4) {
        parts.push_back(roleText(static_cast<DWORD>(role.lVal)));
    }
    text = nullptr;
    if (SUCCEEDED(object->get_accValue(child, &text))) parts.push_back(takeText(text));
    VARIANT state{};
    if (SUCCEEDED(object->get_accState(child, &state)) && state.vt == VT_I4) {
        for (const DWORD bit : {STATE_SYSTEM_UNAVAILABLE, STATE_SYSTEM_SELECTED, STATE_SYSTEM_FOCUSED,
                                STATE_SYSTEM_PRESSED}) {
            if ((static_cast<DWORD>(state.lVal) & bit) != 0) parts.push_back(stateText(bit));
        }
    }
    std::wstring line;
    for (const std::wstring& part : parts) {
        if (part.empty()) continue;
        if (!line.empty()) line += L", ";
        line += part;
    }
    if (withLocation) {
        long left = 0, top = 0, width = 0, height = 0;
        if (SUCCEEDED(object->accLocation(&left, &top, &width, &height, child))) {
            line += L"  [" + std::to_wstring(left) + L" " + std::to_wstring(top) + L" " + std::to_wstring(width) +
                    L" " + std::to_wstring(height) + L"]";
        }
    }
    return line;
}

std::wstring nameOf(IAccessible* object, LONG id) {
    BSTR text = nullptr;
    if (FAILED(object->get_accName(childVariant(id), &text))) return {};
    return takeText(text);
}

// A window handle in decimal, or the class name of a top-level window.
HWND windowArgument(const std::wstring& text) {
    if (text.find_first_not_of(L"0123456789") != std::wstring::npos) return FindWindowW(text.c_str(), nullptr);
    return reinterpret_cast<HWND>(static_cast<uintptr_t>(std::stoull(text)));
}

int readChildren(HWND window, bool withLocations, const std::wstring& pressName) {
    ComRef<IAccessible> client;
    const HRESULT got = AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                                   reinterpret_cast<void**>(client.out()));
    if (FAILED(got) || !client) {
        print(L"AccessibleObjectFromWindow failed: 0x" + std::to_wstring(static_cast<unsigned long>(got)));
        return 3;
    }
    long count = 0;
    if (FAILED(client->get_accChildCount(&count))) return 3;
    if (count == 0) {
        print(L"the window shows a screen reader no elements");
        return 2;
    }
    // The children as a reader gets them: their ids need not be 1 to n.
    std::vector<VARIANT> children(static_cast<size_t>(count));
    LONG obtained = 0;
    if (FAILED(AccessibleChildren(client.operator->(), 0, count, children.data(), &obtained))) return 3;
    children.resize(static_cast<size_t>(obtained));
    std::vector<LONG> ids;
    for (VARIANT& child : children) {
        if (child.vt == VT_I4) ids.push_back(child.lVal);
        VariantClear(&child);  // the launcher's elements are all simple ones
    }
    for (const LONG id : ids) {
        if (pressName.empty()) {
            print(describe(client.operator->(), id, withLocations));
        } else if (nameOf(client.operator->(), id) == pressName) {
            const HRESULT done = client->accDoDefaultAction(childVariant(id));
            print(L"pressed " + pressName + L": 0x" + std::to_wstring(static_cast<unsigned long>(done)));
            return SUCCEEDED(done) ? 0 : 3;
        }
    }
    if (!pressName.empty()) {
        print(L"no element named " + pressName);
        return 2;
    }
    return 0;
}

struct Event {
    DWORD event;
    LONG objectId;
    LONG childId;
};

// The hook's callback has no context argument: what it needs is here. It
// only queues: reading an element is a call into the window's process,
// during which further events arrive, and they are told in their order.
struct EventWatch {
    HWND window = nullptr;
    std::vector<Event> queue;
};
EventWatch watch;

const wchar_t* eventName(DWORD event) {
    switch (event) {
    case EVENT_OBJECT_NAMECHANGE: return L"name change";
    case EVENT_OBJECT_VALUECHANGE: return L"value change";
    case EVENT_OBJECT_STATECHANGE: return L"state change";
    case EVENT_OBJECT_FOCUS: return L"focus";
    case EVENT_OBJECT_SELECTION: return L"selection";
    case EVENT_OBJECT_REORDER: return L"reorder";
    default: return nullptr;
    }
}

void CALLBACK onEvent(HWINEVENTHOOK, DWORD event, HWND window, LONG objectId, LONG childId, DWORD, DWORD) {
    if (window == watch.window && objectId == OBJID_CLIENT && eventName(event) != nullptr) {
        watch.queue.push_back({event, objectId, childId});
    }
}

// Tells the event with the element it names, as that element is now; true
// when it is the event the watch waits for.
bool tell(const Event& event, const std::wstring& stopEvent, const std::wstring& stopName) {
    const std::wstring name = eventName(event.event);
    if (event.event == EVENT_OBJECT_REORDER) {
        print(name);
        return false;
    }
    ComRef<IAccessible> object;
    VARIANT child{};
    if (FAILED(AccessibleObjectFromEvent(watch.window, static_cast<DWORD>(event.objectId),
                                         static_cast<DWORD>(event.childId), object.out(), &child)) ||
        !object || child.vt != VT_I4) {
        print(name + L": (gone)");
        return false;
    }
    // An element no longer shown answers nothing.
    const std::wstring element = describe(object.operator->(), child.lVal, false);
    print(name + L": " + (element.empty() ? L"(gone)" : element));
    return name == stopEvent && nameOf(object.operator->(), child.lVal) == stopName;
}

int watchEvents(HWND window, const std::wstring& stopEvent, const std::wstring& stopName, ULONGLONG timeoutMs) {
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    watch.window = window;
    // REORDER is the lowest of the object events told, VALUECHANGE the highest.
    const HWINEVENTHOOK hook = SetWinEventHook(EVENT_OBJECT_REORDER, EVENT_OBJECT_VALUECHANGE, nullptr, onEvent,
                                               processId, 0, WINEVENT_OUTOFCONTEXT);
    if (hook == nullptr) {
        print(L"SetWinEventHook failed: error " + std::to_wstring(GetLastError()));
        return 3;
    }
    print(L"listening");
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    bool stopped = false;
    while (!stopped && GetTickCount64() < deadline) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
        MSG message{};
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
        while (!stopped && !watch.queue.empty()) {
            const Event event = watch.queue.front();
            watch.queue.erase(watch.queue.begin());
            stopped = tell(event, stopEvent, stopName);
        }
    }
    UnhookWinEvent(hook);
    return stopped ? 0 : 4;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const std::vector<std::wstring> arguments(argv + 1, argv + argc);
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 3;
    int result = 1;
    try {
        if (arguments.size() >= 2 && arguments[0] == L"read") {
            result = readChildren(windowArgument(arguments[1]),
                                  arguments.size() > 2 && arguments[2] == L"--locations", L"");
        } else if (arguments.size() == 3 && arguments[0] == L"press") {
            result = readChildren(windowArgument(arguments[1]), false, arguments[2]);
        } else if (arguments.size() == 5 && arguments[0] == L"events") {
            result = watchEvents(windowArgument(arguments[1]), arguments[2], arguments[3], std::stoull(arguments[4]));
        } else {
            print(L"usage: msaa_reader read <window> [--locations] | press <window> <name> | "
                  L"events <window> <stop event> <stop name> <timeout ms>");
        }
    } catch (const std::exception&) {
        print(L"bad argument");
    }
    CoUninitialize();
    return result;
}
