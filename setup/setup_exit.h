// How setup ends, silent or not: the installer's and "Select disc image"'s
// exit codes, which an administrator's script reads, and the engine's
// answers to the installer's folder page. The installer takes them from the
// header the build generates (setup/make_setup_facts.cpp). Byte-level code:
// no <windows.h>.
#pragma once

namespace quellmark::setup {

enum class SetupExit : int {
    Installed = 0,
    WrongDisc = 1,       // the dump is not the supported disc
    UnusableDump = 2,    // a form of dump that cannot be imported
    Folder = 3,          // the folder cannot be used
    Space = 4,           // not enough free space
    Failed = 5,          // any other failure
    Running = 6,         // the launcher, the game or another setup is running
    NewerInstalled = 7,  // a newer version is installed there (the wizard asks instead)
};

}  // namespace quellmark::setup
