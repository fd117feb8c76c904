// QuellmarkDiscImport.exe <dump file> <installation folder>
//
// The console program setup runs to place the player's disc image. Its
// standard output speaks the builder's line protocol, so the installer and a
// person at a console read it alike: "PROGRESS <percent> <text>" lines while
// it works, one final "ERROR <message>" line on failure. Each line is flushed
// as it is written, because the installer shows them as they arrive. The
// exit code says how it ended (setup/import_error.h).
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "common/build_protocol.h"
#include "common/text.h"
#include "setup/disc_import.h"
#include "setup/import_error.h"

namespace {

using namespace quellmark;
using namespace quellmark::setup;

void writeLine(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

int fail(ImportExit exit, const std::string& message) {
    writeLine(errorLine(message));
    return static_cast<int>(exit);
}

int runDiscImport(const std::vector<std::wstring>& arguments) {
    if (arguments.size() != 2 || arguments[0].empty() || arguments[1].empty()) {
        return fail(ImportExit::CommandLine,
                    "The command line is not recognised. Use: QuellmarkDiscImport.exe <dump file> <installation folder>");
    }
    try {
        const std::filesystem::path dump = std::filesystem::absolute(arguments[0]);
        const std::filesystem::path installation = std::filesystem::absolute(arguments[1]);
        importDisc(dump, installation, supportedDisc(),
                   [](int percent, const std::string& text) { writeLine(progressLine(percent, text)); });
    } catch (const ImportError& error) {
        return fail(error.exit(), error.what());
    } catch (const std::exception& error) {
        return fail(ImportExit::Failure, error.what());
    }
    return static_cast<int>(ImportExit::Imported);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    // UTF-8 on the console, and no system error dialogs in an unattended run.
    SetConsoleOutputCP(CP_UTF8);
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    return runDiscImport(std::vector<std::wstring>(argv + 1, argv + argc));
}
