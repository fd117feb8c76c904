// What a click does. Every clickable zone carries an ActionId (and for rows
// and slots an index and a slot); a completed click, or a key that stands
// for one, hands the zone to dispatchAction, which runs the action on the
// window thread and repaints. Actions ask the user where a question is due
// and change the model through its services (settings, bindings, build, game).
#pragma once

#include <cstdint>
#include <string>

#include "launcher/action_ids.h"
#include "launcher/launcher.h"

namespace quellmark::launcher {

void dispatchAction(Launcher& launcher, const ClickZone& zone);
// Starts a build (unless one runs or the game runs) and shows its progress on the home page.
void buildGame(Launcher& launcher);
// Steps a setting by -1 or +1 and saves, or runs an action row.
void stepSetting(Launcher& launcher, int32_t catalogueIndex, int32_t delta);
// Ends a waiting capture with this name (a key, mouse button or wheel name, or "None") and repaints.
void finishCapture(Launcher& launcher, const std::string& name);
// Unbinds the controls page's selected slot.
void clearSelectedBinding(Launcher& launcher);
// Creates user-data folder \ name (with its parents) and opens it in the shell.
void openUserFolder(const LauncherModel& model, const std::wstring& name);

}  // namespace quellmark::launcher
