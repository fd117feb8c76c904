// Where the controls page stands: the selected slot and whether a key
// capture waits for it. Part of the window's view; the key bindings read
// the selected slot when a capture ends.
#pragma once

#include <cstdint>

namespace quellmark::launcher {

// The controls page's capture state: the selected slot and whether a key
// capture waits for input for it. The view holds one of these.
struct KeyCapture {
    int32_t selectedBindingRow = 0;
    int32_t selectedBindingSlot = 0;
    bool captureActive = false;
    bool captureArmed = false;      // mouse buttons and the wheel are captured too
    bool ignoreNextLeftUp = false;  // the release of a press that was captured as "Mouse1"
};

}  // namespace quellmark::launcher
