// QuellmarkDiscImport.exe: the disc import, and setup's engine. Every file
// setup works with goes through here, so that its waits for a held file,
// its checks and its messages are the C++ ones, tested beside their units;
// the installer's script keeps only its pages and shows what this says.
//
//   [--utf16] <dump file> <installation folder>
//       imports the player's dump. Standard output speaks the builder's
//       line protocol, so a script and a person at a console read it alike:
//       "PROGRESS <percent> <text>" lines while it works, one final
//       "ERROR <message>" line on failure, and plain lines between them that
//       say what it found (the sheet it used in place of a chosen track
//       file; the figures behind a refusal). The same lines go to
//       "disc-import.log" in the installation folder. The exit code says how
//       it ended (setup/import_error.h).
//   [--utf16] --check-folder <folder> [<deepest relative path>]
//       whether setup may install there (setup/folder_check.h): exit 0; 4
//       with an "ERROR" line; 5 when the folder holds other files.
//
// The installer's commands; their answers are the player's words, and the
// exit codes are setup's own (setup/setup_exit.h):
//   --details <dump> <installation>   the import, as the install page's details
//                                     list shows it: each step once, what it
//                                     found, never the protocol; the refusal
//                                     is the script's to show
//   --import-message <installation>   the last import's refusal, from its log
//   --option <"/NAME=">               the option's value in setup's command line
//                                     (setup/command_line_option.h)
//   --launcher-running                exit 6 while the launcher (and so the game) runs
//   --other-account                   the folder page's note when setup runs as
//                                     another account than the one signed in
//   --resolve <folder>                the folder as the system resolves it
//   --choose-folder <folder> <deepest> <registered installation> <payload KB> <build KB>
//                                     the folder to install into, or why not
//   --prepare <installation>          makes the folder; answers the outermost
//                                     folder it made
//   --place <staging folder> <installation> <setup program>
//                                     places the unpacked payload (setup/payload_placement.h)
//   --installed-kb <installation>     what the listed files take
//   --uninstall <installation>        removes what setup and the builds made (setup/uninstall.h)
//   --remove-made <installation> <made folder>
//                                     the emptied folders, once the uninstaller is gone
//
// "--utf16" in front writes standard output as UTF-16LE (the log stays
// UTF-8): the installer decodes a program's output as UTF-16 or as the ANSI
// code page, never as UTF-8, and the lines name the player's files.
#include <windows.h>

#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/build_protocol.h"
#include "common/console_output.h"
#include "common/held_files.h"
#include "common/installation_layout.h"
#include "common/text.h"
#include "common/win_handle.h"
#include "setup/command_line_option.h"
#include "setup/disc_import.h"
#include "setup/folder_check.h"
#include "setup/import_error.h"
#include "setup/import_log.h"
#include "setup/installed_files.h"
#include "setup/installer_facts.h"
#include "setup/payload_placement.h"
#include "setup/setup_exit.h"
#include "setup/uninstall.h"

namespace {

using namespace quellmark;
using namespace quellmark::setup;
namespace fs = std::filesystem;

// Standard output, flushed per line, and the import's log when there is one.
class Output {
public:
    void writeUtf16() { utf16_ = true; }
    void openLog(const fs::path& installation) { log_.emplace(installation); }
    // Text as it is, without a line end: an answer the script takes whole.
    void text(const std::string& text) {
        if (utf16_) {
            // Written whole, past the C library's text mode, which would
            // turn each 0x0A byte of the UTF-16 text into 0x0D 0x0A.
            const std::wstring wide = utf8ToWide(text);
            DWORD written = 0;
            WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), wide.data(), static_cast<DWORD>(wide.size() * sizeof(wchar_t)),
                      &written, nullptr);
        } else {
            std::printf("%s", text.c_str());
            std::fflush(stdout);
        }
    }
    void line(const std::string& line) {
        text(line + (utf16_ ? "\r\n" : "\n"));
        logLine(line);
    }
    void logLine(const std::string& line) {
        if (log_) log_->write(line);
    }
    int fail(ImportExit exit, const std::string& message) {
        line(errorLine(message));
        return static_cast<int>(exit);
    }

private:
    bool utf16_ = false;
    std::optional<ImportLog> log_;
};

const FilePatience setupPatience{scannerFileWait, {}};

int checkFolder(Output& output, const fs::path& folder, const fs::path& deepest) {
    if (std::string problem = installationFolderProblem(folder, deepest); !problem.empty())
        return output.fail(ImportExit::Failure, problem);
    if (holdsOtherFiles(folder)) return output.fail(ImportExit::FolderHoldsOtherFiles, holdsOtherFilesMessage(folder));
    return static_cast<int>(ImportExit::Imported);
}

// The import; in the details form the protocol stays in the log and the
// player sees each step once and what the import found.
int runImport(Output& output, const fs::path& dump, const fs::path& installation, bool details) {
    output.openLog(installation);
    std::string lastStep;
    try {
        importDisc(
            dump, installation, supportedDisc(),
            [&](int percent, const std::string& text) {
                if (!details) return output.line(progressLine(percent, text));
                output.logLine(progressLine(percent, text));
                if (text != lastStep) output.text(text + "\r\n");
                lastStep = text;
            },
            [&output](const std::string& line) { output.line(line); });
    } catch (const ImportError& error) {
        if (!details) return output.fail(error.exit(), error.what());
        output.logLine(errorLine(error.what()));
        return static_cast<int>(error.exit());
    } catch (const std::exception& error) {
        if (!details) return output.fail(ImportExit::Failure, error.what());
        output.logLine(errorLine(error.what()));
        return static_cast<int>(ImportExit::Failure);
    }
    return static_cast<int>(ImportExit::Imported);
}

std::uint64_t kilobytes(const std::wstring& text) { return std::stoull(text); }

// The installer's commands: name, the arguments each takes, and the work.
using Arguments = std::vector<std::wstring>;
struct Command {
    size_t arguments;
    std::function<int(Output&, const Arguments&)> run;
};

int setupExit(SetupExit exit) { return static_cast<int>(exit); }

const std::map<std::wstring, Command>& installerCommands() {
    static const std::map<std::wstring, Command> commands = {
        {L"--details",
         {2, [](Output& output, const Arguments& a) { return runImport(output, fs::absolute(a[0]), fs::absolute(a[1]), true); }}},
        {L"--import-message",
         {1, [](Output& output, const Arguments& a) {
              output.text(lastImportError(a[0]));
              return 0;
          }}},
        {L"--option",
         {1, [](Output& output, const Arguments& a) {
              std::wstring commandLine(32768, L'\0');
              commandLine.resize(GetEnvironmentVariableW(setupCommandLineVariable, commandLine.data(),
                                                         static_cast<DWORD>(commandLine.size())));
              output.text(wideToUtf8(commandLineOption(commandLine, a[0])));
              return 0;
          }}},
        {L"--launcher-running",
         {0, [](Output&, const Arguments&) {
              const UniqueHandle launcher(OpenMutexW(SYNCHRONIZE, FALSE, launcherInstanceMutexName));
              return setupExit(launcher ? SetupExit::Running : SetupExit::Installed);
          }}},
        {L"--other-account",
         {0, [](Output& output, const Arguments&) {
              output.text(otherAccountNote());
              return 0;
          }}},
        {L"--resolve",
         {1, [](Output& output, const Arguments& a) {
              output.text(pathToUtf8(resolvedFolder(a[0])));
              return 0;
          }}},
        {L"--choose-folder",
         {5, [](Output& output, const Arguments& a) {
              const FolderChoice choice = chooseFolder({a[0], a[1], a[2], kilobytes(a[3]), supportedDisc().size / 1024,
                                                        kilobytes(a[4])});
              output.text(choice.exit == SetupExit::Installed ? pathToUtf8(choice.folder) : choice.reason);
              return setupExit(choice.exit);
          }}},
        {L"--prepare",
         {1, [](Output& output, const Arguments& a) {
              output.text(pathToUtf8(makeInstallationFolder(a[0])));
              return 0;
          }}},
        {L"--place",
         {3, [](Output& output, const Arguments& a) {
              placePayload(a[0], a[1], a[2], setupPatience, [&](const std::string& problem) { output.line(problem); });
              return 0;
          }}},
        {L"--installed-kb",
         {1, [](Output& output, const Arguments& a) {
              output.text(std::to_string(installedKilobytes(a[0])));
              return 0;
          }}},
        {L"--uninstall",
         {1, [](Output& output, const Arguments& a) {
              uninstall(a[0], setupPatience, [&](const std::string& problem) { output.line(problem); });
              return 0;
          }}},
        {L"--remove-made",
         {2, [](Output&, const Arguments& a) {
              removeMadeFolders(a[0], a[1]);
              return 0;
          }}},
    };
    return commands;
}

int run(Arguments arguments) {
    Output output;
    if (!arguments.empty() && arguments[0] == L"--utf16") {
        output.writeUtf16();
        arguments.erase(arguments.begin());
    }
    if (!arguments.empty()) {
        const auto command = installerCommands().find(arguments[0]);
        if (command != installerCommands().end() && arguments.size() == command->second.arguments + 1) {
            try {
                return command->second.run(output, Arguments(arguments.begin() + 1, arguments.end()));
            } catch (const std::exception& error) {
                output.text(error.what());
                return setupExit(SetupExit::Failed);
            }
        }
    }
    // The folder check may name the deepest path too.
    const bool folderCheck = !arguments.empty() && arguments[0] == L"--check-folder";
    const std::size_t expected = folderCheck && arguments.size() == 3 ? 3 : 2;
    if (arguments.size() != expected || arguments[0].empty() || arguments[1].empty() ||
        (!folderCheck && arguments[0].starts_with(L"--"))) {
        return output.fail(ImportExit::CommandLine,
                    "The command line is not recognised. Use: QuellmarkDiscImport.exe <dump file> <installation folder>");
    }
    try {
        if (folderCheck) return checkFolder(output, fs::absolute(arguments[1]), expected == 3 ? arguments[2] : L"");
        return runImport(output, fs::absolute(arguments[0]), fs::absolute(arguments[1]), false);
    } catch (const std::exception& error) {
        return output.fail(ImportExit::Failure, error.what());
    }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    // UTF-8 on the console until the engine ends, and no system error dialogs
    // in an unattended run.
    const Utf8ConsoleOutput utf8Output;
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    return run(Arguments(argv + 1, argv + argc));
}
