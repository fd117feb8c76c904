// How big the window is: its client area shows the whole 960 x 640 canvas
// at the DPI it is painted at. The window is created before it has a
// monitor, so it is first sized for the system DPI (the primary display's
// scale when the player signed in); once it exists, the DPI of the monitor
// it opened on decides. The two differ on a laptop at 150 % with an
// external screen at 100 %, and after the scale was changed without
// signing out: sized for the first and painted at the second, the canvas
// would be cut off (there is no sizing border to reach the buttons) or
// padded with a band.
#pragma once

#include <optional>

namespace quellmark::launcher {

struct ClientSize {
    int width = 0;
    int height = 0;
    bool operator==(const ClientSize&) const = default;
};

// A DPI a monitor can have: 50 % to 1000 % scaling. Anything else (0 from a
// failed query, or a forged WM_DPICHANGED) is not taken.
bool isMonitorDpi(int dpi);

// The client area that shows the canvas at dpi.
ClientSize canvasClientSize(int dpi);

// The DPI to size the window for again once it exists: its own, when that
// is a monitor's DPI other than the one it was sized for; nothing when the
// size stands.
std::optional<int> dpiToResizeFor(int sizedForDpi, int windowDpi);

}  // namespace quellmark::launcher
