// QuellmarkDiscImport.exe [--utf16] <dump file> <installation folder>
// QuellmarkDiscImport.exe [--utf16] --check-folder <installation folder> [<deepest relative path>]
//
// The console program setup runs to place the player's disc image. Its
// standard output speaks the builder's line protocol, so the installer and a
// person at a console read it alike: "PROGRESS <percent> <text>" lines while
// it works, one final "ERROR <message>" line on failure, and plain lines
// between them that say what it found (the sheet it used in place of a
// chosen track file; the figures behind a refusal). Each line is flushed
// as it is written, because the installer shows them as they arrive; the
// same lines go to "disc-import.log" in the installation folder. The exit
// code says how it ended (setup/import_error.h).
//
// "--utf16" in front of either form writes standard output as UTF-16LE (the
// log stays UTF-8): the installer's details list and its folder page decode
// a program's output as UTF-16 or as the ANSI code page, never as UTF-8, and
// the lines name the player's files and folders.
//
// "--check-folder" is the installer's folder page asking whether it may
// install there (setup/folder_check.h), and whether the deepest path it and
// the build will write below it fits the tools' limits, the rule the builder
// applies too (common/tool_path.h). That path is a fact of the kit the
// installer carries: it is made with the longest relative path among the
// files it places and the files the kit's recipe has the build write (the
// builder's list, builder/written_paths.h). Exit 0; 4
// with an "ERROR" line; or 5 when the folder holds other files, so that setup
// uses a folder below it.
#include <windows.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "common/build_protocol.h"
#include "common/console_output.h"
#include "common/text.h"
#include "common/tool_path.h"
#include "setup/disc_import.h"
#include "setup/folder_check.h"
#include "setup/import_error.h"
#include "setup/import_log.h"

namespace {

using namespace quellmark;
using namespace quellmark::setup;

// Standard output, flushed per line, and the import's log when there is one.
class Output {
public:
    void writeUtf16() { utf16_ = true; }
    void openLog(const std::filesystem::path& installation) { log_.emplace(installation); }
    void line(const std::string& text) {
        if (utf16_) {
            // Written whole, past the C library's text mode, which would
            // turn each 0x0A byte of the UTF-16 text into 0x0D 0x0A.
            const std::wstring wide = utf8ToWide(text) + L"\r\n";
            DWORD written = 0;
            WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), wide.data(), static_cast<DWORD>(wide.size() * sizeof(wchar_t)),
                      &written, nullptr);
        } else {
            std::printf("%s\n", text.c_str());
            std::fflush(stdout);
        }
        if (log_) log_->write(text);
    }
    int fail(ImportExit exit, const std::string& message) {
        line(errorLine(message));
        return static_cast<int>(exit);
    }

private:
    bool utf16_ = false;
    std::optional<ImportLog> log_;
};

int checkFolder(Output& output, const std::filesystem::path& folder, const std::filesystem::path& deepest) {
    // Depth first: a folder too deep to create would otherwise be refused
    // only as one that cannot be created.
    std::string problem = longPathProblem(folder, deepest);
    if (problem.empty()) problem = folderProblem(folder);
    if (!problem.empty()) return output.fail(ImportExit::Failure, problem);
    if (holdsOtherFiles(folder)) {
        return output.fail(ImportExit::FolderHoldsOtherFiles,
                           pathToUtf8(folder) + " holds other files. Choose an empty folder or a new one.");
    }
    return static_cast<int>(ImportExit::Imported);
}

int runDiscImport(std::vector<std::wstring> arguments) {
    Output output;
    if (!arguments.empty() && arguments[0] == L"--utf16") {
        output.writeUtf16();
        arguments.erase(arguments.begin());
    }
    // The folder check may name the deepest path too.
    const bool folderCheck = !arguments.empty() && arguments[0] == L"--check-folder";
    const std::size_t expected = folderCheck && arguments.size() == 3 ? 3 : 2;
    if (arguments.size() != expected || arguments[0].empty() || arguments[1].empty()) {
        return output.fail(ImportExit::CommandLine,
                    "The command line is not recognised. Use: QuellmarkDiscImport.exe <dump file> <installation folder>");
    }
    try {
        if (folderCheck) {
            return checkFolder(output, std::filesystem::absolute(arguments[1]), expected == 3 ? arguments[2] : L"");
        }
        const std::filesystem::path dump = std::filesystem::absolute(arguments[0]);
        const std::filesystem::path installation = std::filesystem::absolute(arguments[1]);
        output.openLog(installation);
        importDisc(
            dump, installation, supportedDisc(),
            [&output](int percent, const std::string& text) { output.line(progressLine(percent, text)); },
            [&output](const std::string& line) { output.line(line); });
    } catch (const ImportError& error) {
        return output.fail(error.exit(), error.what());
    } catch (const std::exception& error) {
        return output.fail(ImportExit::Failure, error.what());
    }
    return static_cast<int>(ImportExit::Imported);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    // UTF-8 on the console until the import ends, and no system error dialogs
    // in an unattended run.
    const Utf8ConsoleOutput utf8Output;
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    return runDiscImport(std::vector<std::wstring>(argv + 1, argv + argc));
}
