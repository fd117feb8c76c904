// What a click does. Every clickable zone carries an ActionId (and for rows
// and slots an index and a slot); a completed click, or a key that stands
// for one, hands the zone to dispatchAction, which runs the action on the
// window thread and repaints.
#pragma once

#include <cstdint>
#include <string>

#include "launcher/click_zones.h"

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

void dispatchAction(const ClickZone& zone);
// Creates user-data folder \ name (with its parents) and opens it in the shell.
void openUserFolder(const std::wstring& name);

}  // namespace quellmark::launcher
