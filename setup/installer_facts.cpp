#include "setup/installer_facts.h"

#include <algorithm>

#include "builder/written_paths.h"
#include "common/files.h"
#include "common/installation_layout.h"
#include "common/json.h"
#include "common/locations.h"
#include "common/shared_files.h"
#include "common/text.h"
#include "setup/command_line_option.h"
#include "setup/dump_form.h"
#include "setup/folder_check.h"
#include "setup/import_error.h"
#include "setup/import_log.h"
#include "setup/installed_files.h"
#include "setup/payload_placement.h"
#include "setup/setup_exit.h"

namespace quellmark::setup {
namespace {

namespace fs = std::filesystem;

std::string relativeText(const fs::path& path) {
    std::wstring text = path.wstring();
    std::replace(text.begin(), text.end(), L'/', L'\\');
    return wideToUtf8(text);
}

std::string number(SetupExit exit) { return std::to_string(static_cast<int>(exit)); }
std::string number(ImportExit exit) { return std::to_string(static_cast<int>(exit)); }

}  // namespace

std::string discImageFilterName() {
    std::string name = "Disc images (";
    for (const char* extension : dumpFileExtensions) name += std::string(name.back() == '(' ? "" : " ") + extension;
    return name + ")";
}

std::string discImageFilterPatterns() {
    std::string patterns;
    for (const char* extension : dumpFileExtensions) patterns += (patterns.empty() ? "*" : ";*") + std::string(extension);
    return patterns;
}

std::vector<std::wstring> payloadFiles(const fs::path& payload) {
    std::vector<std::wstring> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(payload)) {
        if (!entry.is_regular_file()) continue;
        std::wstring relative = entry.path().lexically_relative(payload).wstring();
        std::replace(relative.begin(), relative.end(), L'/', L'\\');
        files.push_back(relative);
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::wstring deepestInstalledPath(const fs::path& payload) {
    std::wstring deepest = builder::deepestWrittenPath(parseJsonDocument(readFileBytes(recipePath(kitFolderOf(payload)))))
                               .wstring();
    for (const std::wstring& file : payloadFiles(payload)) {
        if (file.size() > deepest.size()) deepest = file;
    }
    std::replace(deepest.begin(), deepest.end(), L'/', L'\\');
    return deepest;
}

std::vector<NsisDefine> installerFacts(const fs::path& payload, const std::string& engineName) {
    const fs::path none;
    return {
        {"PRODUCT", wideToUtf8(ownFolderName)},
        {"ENGINE_EXE", engineName},
        {"LAUNCHER_EXE", wideToUtf8(launcherExecutableName)},
        {"SETUP_COPY", wideToUtf8(setupCopyName)},
        {"UNINSTALLER", wideToUtf8(uninstallerName)},
        {"DISC_IMAGE", relativeText(discImagePath(none).relative_path())},
        {"DISC_SHEET", relativeText(cueSheetPath(none).relative_path())},
        {"GAME_EXE", relativeText(gameExecutablePath(gameFolderOf(none)).relative_path())},
        {"USER_DATA_FOLDER", wideToUtf8(userDataFolder().filename().wstring())},
        {"PAYLOAD_LIST_NAME", wideToUtf8(payloadListName)},
        {"SETUP_MUTEX", wideToUtf8(setupMutexName)},
        {"SETUP_COMMAND_LINE_VARIABLE", wideToUtf8(setupCommandLineVariable)},
        {"LAUNCHER_MUTEX", wideToUtf8(launcherInstanceMutexName)},
        {"DEEPEST_PATH", wideToUtf8(deepestInstalledPath(payload))},
        {"DISC_FILTER_NAME", discImageFilterName()},
        {"DISC_FILTER_PATTERNS", discImageFilterPatterns()},
        {"EXIT_INSTALLED", number(SetupExit::Installed)},
        {"EXIT_WRONG_DISC", number(SetupExit::WrongDisc)},
        {"EXIT_UNUSABLE_DUMP", number(SetupExit::UnusableDump)},
        {"EXIT_FOLDER", number(SetupExit::Folder)},
        {"EXIT_SPACE", number(SetupExit::Space)},
        {"EXIT_FAILED", number(SetupExit::Failed)},
        {"EXIT_RUNNING", number(SetupExit::Running)},
        {"EXIT_NEWER_INSTALLED", number(SetupExit::NewerInstalled)},
        {"IMPORT_NOT_THE_DISC", number(ImportExit::NotTheSupportedDisc)},
        {"IMPORT_FORM_NOT_IMPORTABLE", number(ImportExit::FormNotImportable)},
    };
}

std::string nsisHeader(const std::vector<NsisDefine>& defines) {
    std::string text = "; Made by make_setup_facts when the installer is made: the facts of\n"
                       "; setup/installer_facts.h. Not to be edited.\n";
    for (const auto& [name, value] : defines) {
        std::string escaped;
        for (const char c : value) {
            if (c == '$') escaped += "$$";
            else if (c == '"') escaped += "$\\\"";
            else escaped += c;
        }
        text += "!define " + name + " \"" + escaped + "\"\n";
    }
    return text;
}

}  // namespace quellmark::setup
