// Small owners for GDI objects and device contexts, so that every brush,
// pen, font, bitmap, selection and device context the window makes is given
// back on every path. The objects and memory device contexts are owned by
// the common UniqueOwner; the rest are scope guards that undo one call.
#pragma once

#include <windows.h>

#include "common/win_handle.h"

namespace quellmark::launcher {

namespace gdi_release {

template <class Handle>
void deleteObject(Handle handle) {
    DeleteObject(handle);
}
inline void deleteDc(HDC dc) { DeleteDC(dc); }

}  // namespace gdi_release

// A brush, pen, font or bitmap, deleted on destruction.
template <class Handle>
using GdiObject = UniqueOwner<Handle, gdi_release::deleteObject<Handle>>;

// A memory device context made with CreateCompatibleDC, deleted on destruction.
using MemoryDc = UniqueOwner<HDC, gdi_release::deleteDc>;

// Selects an object into a device context and selects the previous one back.
// Must be destroyed before the object it selected.
class SelectedObject {
public:
    SelectedObject(HDC dc, HGDIOBJ object) : dc_(dc), previous_(SelectObject(dc, object)) {}
    SelectedObject(const SelectedObject&) = delete;
    SelectedObject& operator=(const SelectedObject&) = delete;
    ~SelectedObject() {
        if (previous_ != nullptr && previous_ != HGDI_ERROR) SelectObject(dc_, previous_);
    }

private:
    HDC dc_;
    HGDIOBJ previous_;
};

// The device context of one WM_PAINT, between BeginPaint and EndPaint.
class PaintContext {
public:
    explicit PaintContext(HWND window) : window_(window), dc_(BeginPaint(window, &paint_)) {}
    PaintContext(const PaintContext&) = delete;
    PaintContext& operator=(const PaintContext&) = delete;
    ~PaintContext() { EndPaint(window_, &paint_); }

    HDC get() const { return dc_; }

private:
    HWND window_;
    PAINTSTRUCT paint_{};
    HDC dc_;
};

// SaveDC on construction, RestoreDC of that level on destruction.
class SavedDcState {
public:
    explicit SavedDcState(HDC dc) : dc_(dc), level_(SaveDC(dc)) {}
    SavedDcState(const SavedDcState&) = delete;
    SavedDcState& operator=(const SavedDcState&) = delete;
    ~SavedDcState() {
        if (level_ != 0) RestoreDC(dc_, level_);
    }

private:
    HDC dc_;
    int level_;
};

}  // namespace quellmark::launcher
