// QuellmarkBuilder.exe: the console program the launcher runs to build the
// game. Progress and the final error go to standard output as lines the
// launcher parses; everything else goes to the build log.
#include <windows.h>

#include <vector>

#include "builder/driver.h"
#include "common/console_output.h"
#include "common/system_function.h"

int wmain(int argc, wchar_t** argv) {
    quellmark::loadDllsFromSystemFolderOnly();
    // UTF-8 on the console until the build ends, and no system error dialogs
    // in an unattended build.
    const quellmark::Utf8ConsoleOutput utf8Output;
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    const std::vector<std::wstring> arguments(argv + 1, argv + argc);
    return quellmark::builder::runBuilder(arguments);
}
