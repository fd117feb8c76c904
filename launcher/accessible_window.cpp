#include "launcher/accessible_window.h"

#include <oleacc.h>

#include <algorithm>
#include <exception>

#include "common/system_function.h"

namespace quellmark::launcher {
namespace {

// Child ids are the elements' own ids (painted_elements.h); 0 is the client itself.
constexpr LONG selfId = CHILDID_SELF;

// Empty text is no text: a reader then says nothing for it.
HRESULT returnText(const std::wstring& text, BSTR* result) {
    if (result == nullptr) return E_POINTER;
    *result = nullptr;
    if (text.empty()) return S_FALSE;
    *result = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return *result != nullptr ? S_OK : E_OUTOFMEMORY;
}

HRESULT returnChild(LONG id, VARIANT* result) {
    result->vt = VT_I4;
    result->lVal = id;
    return S_OK;
}

HRESULT returnNothing(VARIANT* result) {
    result->vt = VT_EMPTY;
    return S_FALSE;
}

long roleOf(AccessibleRole role) {
    switch (role) {
    case AccessibleRole::StaticText: return ROLE_SYSTEM_STATICTEXT;
    case AccessibleRole::PageTab: return ROLE_SYSTEM_PAGETAB;
    case AccessibleRole::PushButton: return ROLE_SYSTEM_PUSHBUTTON;
    case AccessibleRole::ListItem: return ROLE_SYSTEM_LISTITEM;
    case AccessibleRole::ProgressBar: return ROLE_SYSTEM_PROGRESSBAR;
    }
    return ROLE_SYSTEM_CLIENT;
}

// The client area of the launcher window. It holds the window, not its
// elements: every call reads the elements of the window's latest paint, and
// a reference a reader keeps after the window is gone only gets errors. The
// Launcher outlives its window, and calls reach this object on the window
// thread only (COM's single-threaded apartment), between messages.
// The ids are not 1 to n, so the object also enumerates its children
// (IEnumVARIANT, which AccessibleChildren asks for), in reading order.
class AccessibleWindow final : public IAccessible, public IEnumVARIANT {
public:
    AccessibleWindow(HWND window, Launcher& launcher) : window_(window), launcher_(launcher) {}

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (object == nullptr) return E_POINTER;
        if (iid == __uuidof(IUnknown) || iid == __uuidof(IDispatch) || iid == __uuidof(IAccessible)) {
            *object = static_cast<IAccessible*>(this);
            AddRef();
            return S_OK;
        }
        if (iid == __uuidof(IEnumVARIANT)) {
            *object = static_cast<IEnumVARIANT*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&references_)); }
    ULONG STDMETHODCALLTYPE Release() override {
        const LONG left = InterlockedDecrement(&references_);
        if (left == 0) delete this;
        return static_cast<ULONG>(left);
    }

    // IDispatch: readers call the IAccessible methods directly.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        if (count == nullptr) return E_POINTER;
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return E_NOTIMPL;
    }

    // IAccessible
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
        if (parent == nullptr) return E_POINTER;
        *parent = nullptr;
        if (!IsWindow(window_)) return E_FAIL;
        try {
            const SystemFunction<decltype(AccessibleObjectFromWindow)> objectFromWindow(L"oleacc.dll",
                                                                                      "AccessibleObjectFromWindow");
            return objectFromWindow(window_, static_cast<DWORD>(OBJID_WINDOW), __uuidof(IDispatch),
                                    reinterpret_cast<void**>(parent));
        } catch (const std::exception&) {
            return E_FAIL;
        }
    }
    HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override {
        if (count == nullptr) return E_POINTER;
        const std::vector<PaintedElement>* list = elements();
        if (list == nullptr) return E_FAIL;
        *count = static_cast<long>(list->size());
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** result) override {
        if (result == nullptr) return E_POINTER;
        *result = nullptr;
        // The elements are simple children: their properties are asked of us.
        const HRESULT found = find(child, nullptr);
        return found == S_OK ? S_FALSE : found;
    }
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
        const PaintedElement* element = nullptr;
        if (const HRESULT found = find(child, &element); found != S_OK) return found;
        if (element != nullptr) return returnText(element->name, name);
        std::wstring title(static_cast<size_t>(GetWindowTextLengthW(window_)) + 1, L'\0');
        title.resize(static_cast<size_t>(GetWindowTextW(window_, title.data(), static_cast<int>(title.size()))));
        return returnText(title, name);
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
        const PaintedElement* element = nullptr;
        if (const HRESULT found = find(child, &element); found != S_OK) return found;
        return returnText(element != nullptr ? element->value : std::wstring(), value);
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override {
        return noText(child, description);
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
        if (role == nullptr) return E_POINTER;
        const PaintedElement* element = nullptr;
        if (const HRESULT found = find(child, &element); found != S_OK) return found;
        role->vt = VT_I4;
        role->lVal = element != nullptr ? roleOf(element->role) : ROLE_SYSTEM_CLIENT;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
        if (state == nullptr) return E_POINTER;
        const PaintedElement* element = nullptr;
        if (const HRESULT found = find(child, &element); found != S_OK) return found;
        const bool windowFocused = GetFocus() == window_;
        long bits = 0;
        if (element == nullptr) {
            bits = STATE_SYSTEM_FOCUSABLE | (windowFocused ? STATE_SYSTEM_FOCUSED : 0);
        } else {
            if (element->role == AccessibleRole::ListItem) bits |= STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_SELECTABLE;
            if (element->role == AccessibleRole::PageTab) bits |= STATE_SYSTEM_SELECTABLE;
            if (element->unavailable) bits |= STATE_SYSTEM_UNAVAILABLE;
            if (element->selected) bits |= STATE_SYSTEM_SELECTED;
            if (element->focused && windowFocused) bits |= STATE_SYSTEM_FOCUSED;
            if (element->pressed) bits |= STATE_SYSTEM_PRESSED;
        }
        state->vt = VT_I4;
        state->lVal = bits;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override { return noText(child, help); }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT, long* topic) override {
        if (file != nullptr) *file = nullptr;
        if (topic != nullptr) *topic = 0;
        return DISP_E_MEMBERNOTFOUND;
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override {
        return noText(child, shortcut);
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focus) override {
        if (focus == nullptr) return E_POINTER;
        const std::vector<PaintedElement>* list = elements();
        if (list == nullptr) return E_FAIL;
        if (GetFocus() != window_) return returnNothing(focus);
        return returnChild(focusedChild(*list), focus);
    }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selection) override {
        if (selection == nullptr) return E_POINTER;
        const std::vector<PaintedElement>* list = elements();
        if (list == nullptr) return E_FAIL;
        const LONG id = focusedChild(*list);
        return id == selfId ? returnNothing(selection) : returnChild(id, selection);
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
        const PaintedElement* element = nullptr;
        if (const HRESULT found = find(child, &element); found != S_OK) return found;
        const bool has = element != nullptr && element->hasAction();
        return returnText(has ? element->actionName : L"", action);
    }
    HRESULT STDMETHODCALLTYPE accSelect(long, VARIANT) override { return DISP_E_MEMBERNOTFOUND; }
    HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height, VARIANT child) override {
        if (left == nullptr || top == nullptr || width == nullptr || height == nullptr) return E_POINTER;
        const PaintedElement* element = nullptr;
        if (const HRESULT found = find(child, &element); found != S_OK) return found;
        RECT box{};
        if (element == nullptr) {
            GetClientRect(window_, &box);
        } else {
            // The canvas is scaled to the window's DPI exactly as the mapping mode of the paint scales it.
            const int dpi = launcher_.view.dpi;
            box = {MulDiv(element->left, dpi, 96), MulDiv(element->top, dpi, 96), MulDiv(element->right, dpi, 96),
                   MulDiv(element->bottom, dpi, 96)};
        }
        MapWindowPoints(window_, nullptr, reinterpret_cast<POINT*>(&box), 2);
        *left = box.left;
        *top = box.top;
        *width = box.right - box.left;
        *height = box.bottom - box.top;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) override {
        if (end == nullptr) return E_POINTER;
        end->vt = VT_EMPTY;
        const PaintedElement* element = nullptr;
        if (const HRESULT found = find(start, &element); found != S_OK) return found;
        const std::vector<PaintedElement>& list = *elements();
        const ptrdiff_t count = static_cast<ptrdiff_t>(list.size());
        ptrdiff_t to = -1;  // a position in the list
        if (element == nullptr) {
            if (direction == NAVDIR_FIRSTCHILD) to = 0;
            if (direction == NAVDIR_LASTCHILD) to = count - 1;
        } else {
            const ptrdiff_t at = element - list.data();
            if (direction == NAVDIR_NEXT) to = at + 1;
            if (direction == NAVDIR_PREVIOUS) to = at - 1;
        }
        if (to < 0 || to >= count) return returnNothing(end);
        return returnChild(list[static_cast<size_t>(to)].id, end);
    }
    HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* result) override {
        if (result == nullptr) return E_POINTER;
        const std::vector<PaintedElement>* list = elements();
        if (list == nullptr) return E_FAIL;
        POINT point{x, y};
        RECT client{};
        ScreenToClient(window_, &point);
        GetClientRect(window_, &client);
        if (!PtInRect(&client, point)) return returnNothing(result);
        // Later elements are drawn over earlier ones, as later zones win a click.
        const int dpi = launcher_.view.dpi;
        const int logicalX = MulDiv(point.x, 96, dpi);
        const int logicalY = MulDiv(point.y, 96, dpi);
        for (size_t i = list->size(); i-- > 0;) {
            const PaintedElement& e = (*list)[i];
            if (e.left <= logicalX && logicalX < e.right && e.top <= logicalY && logicalY < e.bottom) {
                return returnChild(e.id, result);
            }
        }
        return returnChild(selfId, result);
    }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
        const PaintedElement* element = nullptr;
        if (const HRESULT found = find(child, &element); found != S_OK) return found;
        if (element == nullptr || !element->hasAction()) return DISP_E_MEMBERNOTFOUND;
        // A question the window asks disables it; a click could not reach it either.
        if (!IsWindowEnabled(window_)) return E_FAIL;
        const ZoneKey& click = element->click;
        const BOOL posted = PostMessageW(window_, MSG_ACCESSIBLE_CLICK, static_cast<WPARAM>(click.action),
                                         MAKELPARAM(click.index, click.slot));
        return posted ? S_OK : E_FAIL;
    }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return E_NOTIMPL; }

    // IEnumVARIANT: the children's ids from a position in the list as it is now.
    HRESULT STDMETHODCALLTYPE Next(ULONG wanted, VARIANT* children, ULONG* fetched) override {
        if (children == nullptr || (fetched == nullptr && wanted != 1)) return E_POINTER;
        const std::vector<PaintedElement>* list = elements();
        if (list == nullptr) return E_FAIL;
        ULONG given = 0;
        for (; given < wanted && position_ < list->size(); ++given, ++position_) {
            returnChild((*list)[position_].id, &children[given]);
        }
        if (fetched != nullptr) *fetched = given;
        return given == wanted ? S_OK : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE Skip(ULONG skipped) override {
        const std::vector<PaintedElement>* list = elements();
        if (list == nullptr) return E_FAIL;
        const size_t left = list->size() - std::min(position_, list->size());
        position_ += std::min<size_t>(skipped, left);
        return skipped <= left ? S_OK : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE Reset() override {
        position_ = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Clone(IEnumVARIANT** copy) override {
        if (copy == nullptr) return E_POINTER;
        auto* clone = new AccessibleWindow(window_, launcher_);
        clone->position_ = position_;
        *copy = clone;
        return S_OK;
    }

private:
    // The elements of the window as it is now: a change not yet painted is
    // painted first, so a reader that follows an event reads what the window shows.
    const std::vector<PaintedElement>* elements() const {
        if (!IsWindow(window_)) return nullptr;
        if (GetUpdateRect(window_, nullptr, FALSE)) UpdateWindow(window_);
        return &launcher_.view.painted.all();
    }
    // S_OK with the element (nullptr for the client itself), or the error for a bad child id.
    HRESULT find(const VARIANT& child, const PaintedElement** element) const {
        const std::vector<PaintedElement>* list = elements();
        if (list == nullptr) return E_FAIL;
        if (child.vt != VT_I4) return E_INVALIDARG;
        if (child.lVal == selfId) return S_OK;
        const auto found = std::find_if(list->begin(), list->end(), [&](const auto& e) { return e.id == child.lVal; });
        if (found == list->end()) return E_INVALIDARG;  // an element that is no longer shown
        if (element != nullptr) *element = &*found;
        return S_OK;
    }
    HRESULT noText(const VARIANT& child, BSTR* text) const {
        if (text == nullptr) return E_POINTER;
        *text = nullptr;
        const HRESULT found = find(child, nullptr);
        return found == S_OK ? S_FALSE : found;
    }

    LONG references_ = 1;
    size_t position_ = 0;  // of the enumeration
    HWND window_;
    Launcher& launcher_;
};

}  // namespace

std::optional<LRESULT> answerGetObject(Launcher& launcher, HWND window, WPARAM wParam, LPARAM lParam) {
    // The object id arrives as a DWORD; OBJID_CLIENT is negative as a LONG.
    if (static_cast<DWORD>(lParam) != static_cast<DWORD>(OBJID_CLIENT)) return std::nullopt;
    try {
        // oleacc.dll is not one of the DLLs Windows always takes from the system folder.
        const SystemFunction<decltype(LresultFromObject)> lresultFromObject(L"oleacc.dll", "LresultFromObject");
        auto* object = new AccessibleWindow(window, launcher);
        // The IID from the header's declaration: MinGW's oleacc library defines IID_IAccessible as code.
        const LRESULT result = lresultFromObject(__uuidof(IAccessible), wParam, static_cast<IAccessible*>(object));
        object->Release();
        return result;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<ClickZone> accessibleClick(const LauncherView& view, WPARAM wParam, LPARAM lParam) {
    const ZoneKey click{static_cast<int32_t>(wParam), LOWORD(lParam), HIWORD(lParam)};
    for (const PaintedElement& element : view.painted.all()) {
        if (element.hasAction() && element.click == click) return element.zone();
    }
    return std::nullopt;
}

void announceChanges(HWND window, const std::vector<PaintedElement>& before,
                     const std::vector<PaintedElement>& after) {
    for (const AccessibleEvent& change : accessibleChanges(before, after)) {
        NotifyWinEvent(change.event, window, OBJID_CLIENT, change.childId);
    }
}

}  // namespace quellmark::launcher
