// The window as screen readers and speech control see it. It has no child
// controls, so on its own it is one silent rectangle: it answers
// WM_GETOBJECT for its client area with an IAccessible of ours whose
// children are the elements the last paint recorded (painted_elements.h),
// and after every paint it sends the WinEvents that tell a reader what
// changed. A reader's "default action" on an element is posted back to the
// window as the click on that element's zone, so it runs on the window
// thread exactly as a click does.
#pragma once

#include <windows.h>

#include <optional>
#include <vector>

#include "launcher/launcher.h"

namespace quellmark::launcher {

// Posted by a default action: the zone's action in wParam, its index and
// slot in the low and high words of lParam.
inline constexpr UINT MSG_ACCESSIBLE_CLICK = WM_APP + 2;

// WM_GETOBJECT: our client object when OBJID_CLIENT is asked for; nothing
// (default processing) for the other objects or when it cannot be made.
std::optional<LRESULT> answerGetObject(Launcher& launcher, HWND window, WPARAM wParam, LPARAM lParam);

// The zone a posted MSG_ACCESSIBLE_CLICK clicks, when an element the window
// shows has that click as its default action (any program can post the
// message; it can do no more than a click on what is on screen).
std::optional<ClickZone> accessibleClick(const LauncherView& view, WPARAM wParam, LPARAM lParam);

// After a paint of the window: the WinEvents from the last paint's elements to these.
void announceChanges(HWND window, const std::vector<PaintedElement>& before,
                     const std::vector<PaintedElement>& after);

}  // namespace quellmark::launcher
