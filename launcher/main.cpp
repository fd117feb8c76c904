// QuellmarkLauncher.exe: the program the player starts. Everything it does
// lives in the launcher core; this is only the Windows entry point.
#include <windows.h>

#include "common/system_function.h"
#include "launcher/launcher_entry.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    quellmark::loadDllsFromSystemFolderOnly();
    return quellmark::launcher::runLauncher(quellmark::launcher::commandLineArguments());
}
