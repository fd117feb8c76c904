// QuellmarkBuilder.exe: the console program the launcher runs to build the
// game. Progress and the final error go to standard output as lines the
// launcher parses; everything else goes to the build log.
#include <windows.h>

#include <vector>

#include "builder/driver.h"
#include "common/system_function.h"

int wmain(int argc, wchar_t** argv) {
    quellmark::loadDllsFromSystemFolderOnly();
    // UTF-8 on the console, and no system error dialogs in an unattended build.
    SetConsoleOutputCP(CP_UTF8);
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    const std::vector<std::wstring> arguments(argv + 1, argv + argc);
    return quellmark::builder::runBuilder(arguments);
}
