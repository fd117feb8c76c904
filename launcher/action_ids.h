// What a click stands for. Every clickable thing a page paints carries one
// of these (and for rows and slots an index and a slot); the actions give
// them their meaning. They sit below both, so a page can say what its
// buttons do without knowing how it is done.
#pragma once

#include <cstdint>

namespace quellmark::launcher {

enum ActionId : int32_t {
    MainButton = 1,
    OpenSettings = 2,
    OpenControls = 3,
    OpenSaves = 4,
    OpenLogs = 5,
    TabHome = 6,
    TabSettings = 7,
    TabControls = 8,
    SelectCategory = 9,
    SelectRow = 10,
    DecreaseValue = 11,
    IncreaseValue = 12,
    BackToHome = 13,
    RestoreDefaults = 14,
    BeginCapture = 15,
    RestoreDefaultBindings = 16,
};

}  // namespace quellmark::launcher
