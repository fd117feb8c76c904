#include "launcher/support_report.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <system_error>
#include <utility>

#include "common/build_protocol.h"
#include "common/files.h"
#include "common/locations.h"
#include "common/held_file_wording.h"
#include "common/security_refusal.h"
#include "common/shared_files.h"
#include "common/text.h"
#include "common/tool_path.h"
#include "launcher/launcher_exit_codes.h"
#include "launcher/settings/settings_files.h"

namespace quellmark::launcher {
namespace {

namespace fs = std::filesystem;

// File contents and log lines are indented, so that they stand apart from
// the report's own lines (and show as a block in most forums).
constexpr char quoteIndent[] = "    ";

// Logs and settings files may hold text in another code page; the report
// stays valid UTF-8, with U+FFFD for each byte that is not.
std::string validUtf8(const std::string& text) {
    std::string result;
    result.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        size_t length = 0;
        if (lead < 0x80) {
            length = 1;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
        }
        bool valid = length > 0 && i + length <= text.size();
        for (size_t k = 1; valid && k < length; ++k) valid = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
        if (valid && length >= 3) {
            // No overlong forms, no surrogates, nothing above U+10FFFF.
            const auto second = static_cast<unsigned char>(text[i + 1]);
            valid = !(lead == 0xE0 && second < 0xA0) && !(lead == 0xED && second >= 0xA0) &&
                    !(lead == 0xF0 && second < 0x90) && !(lead == 0xF4 && second >= 0x90);
        }
        if (valid) {
            result.append(text, i, length);
            i += length;
        } else {
            result += "\xEF\xBF\xBD";
            ++i;
        }
    }
    return result;
}

std::string path(const fs::path& value) { return validUtf8(pathToUtf8(value)); }

std::string byteCount(uint64_t bytes) { return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes"); }

std::string gigabytes(uint64_t bytes) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f GB", static_cast<double>(bytes) / (1024.0 * 1024.0 * 1024.0));
    return text;
}

class Report {
public:
    void section(const std::string& title) {
        if (!text_.empty()) text_ += '\n';
        text_ += "== " + title + "\n";
    }
    void line(const std::string& text) { text_ += validUtf8(text) + "\n"; }
    void fact(const std::string& name, const std::string& value) { line(name + ": " + value); }
    // Lines of a file or log, each indented.
    void quote(const std::string& text) {
        for (const std::string& one : splitLines(text)) line(quoteIndent + one);
    }
    const std::string& text() const { return text_; }

private:
    std::string text_;
};

void systemSection(Report& report, const SystemFacts& system) {
    report.section("System");
    report.fact("launcher version", launcherVersion);
    report.fact("Windows version", system.windowsVersion);
    report.fact("ANSI code page", std::to_string(system.ansiCodePage));
    report.fact("system DPI", std::to_string(system.systemDpi) + " (" + std::to_string(system.systemDpi * 100 / 96) +
                                   " % scaling)");
    report.fact("compatibility layer",
                system.compatibilityLayer ? "yes (" + *system.compatibilityLayer + ")" : std::string("no"));
}

void folderSection(Report& report, const FolderFacts& folders, unsigned codePage) {
    report.section("Installation folder");
    report.fact("installation folder", path(folders.installation));
    const std::string page = "ANSI code page " + std::to_string(codePage);
    if (!folders.toolForm) {
        report.fact("as the build tools see it",
                    "no usable form (the name has characters outside " + page + " and no short form that fits it)");
        report.fact("folder-name check", std::string("fails; a build stops with \"") + unusableFolderMessage + "\"");
        return;
    }
    if (*folders.toolForm == folders.installation) {
        report.fact("as the build tools see it", "the same (every character fits " + page + ")");
    } else {
        report.fact("as the build tools see it",
                    path(*folders.toolForm) + " (its short form: the name has characters outside " + page + ")");
    }
    report.fact("folder-name check", "passes");
}

std::string digestStart(const std::string& digest) { return digest.substr(0, 12) + "..."; }

void discSection(Report& report, const DiscFacts& disc) {
    report.section("Disc image");
    report.fact("disc image", path(disc.image));
    const DiscInspection& found = disc.found;
    const bool exists = found.finding != DiscFinding::Missing;
    report.fact("exists", exists ? "yes" : "no");
    if (exists && found.finding != DiscFinding::Unreadable) {
        std::string size = byteCount(found.size) + ", expected " + byteCount(disc.expected.size);
        if (found.size > disc.expected.size) size += " (" + byteCount(found.size - disc.expected.size) + " too long)";
        if (found.size < disc.expected.size) size += " (" + byteCount(disc.expected.size - found.size) + " too short)";
        report.fact("size", size);
    }
    switch (found.finding) {
    case DiscFinding::Supported:
        report.fact("SHA-256", "matches (" + digestStart(found.sha256) + ")");
        report.fact("finding", "the supported disc image");
        break;
    case DiscFinding::Missing:
        report.fact("finding", "missing: there is no disc image at this place; run Setup again and select your image");
        break;
    case DiscFinding::WrongSize:
        report.fact("SHA-256", "not compared, the size differs already");
        report.fact("finding", "wrong size: not a raw (2352-byte sector) dump of the supported disc, or a cut copy");
        break;
    case DiscFinding::OtherContent:
        report.fact("SHA-256", "differs (found " + digestStart(found.sha256) + ", expected " +
                                   digestStart(disc.expected.sha256) + ")");
        report.fact("finding", "other content: the size is right, the content is not (a damaged copy or another disc)");
        break;
    case DiscFinding::Unreadable:
        report.fact("finding", "unreadable: " + found.problem);
        break;
    }
}

const char* checkWords(FileCheck check) {
    switch (check) {
    case FileCheck::Matches: return "matches";
    case FileCheck::Differs: return "differs from the tested release";
    case FileCheck::Missing: return "missing";
    case FileCheck::Unreadable: return "cannot be read";
    case FileCheck::Replaced: return "changed by a build started while this report was written";
    }
    return "";
}

// One line per file, then how many of each finding.
void checkedFiles(Report& report, const std::vector<CheckedFile>& files) {
    int counts[5] = {};
    for (const CheckedFile& file : files) {
        report.fact(file.name, checkWords(file.check));
        ++counts[static_cast<int>(file.check)];
    }
    std::string summary = std::to_string(counts[0]) + " of " + std::to_string(files.size()) + " match";
    for (const FileCheck check : {FileCheck::Differs, FileCheck::Missing, FileCheck::Unreadable, FileCheck::Replaced}) {
        if (counts[static_cast<int>(check)] > 0) {
            summary += ", " + std::to_string(counts[static_cast<int>(check)]) + " " + checkWords(check);
        }
    }
    report.fact("summary", summary);
}

void kitSection(Report& report, const KitFacts& kit) {
    report.section("Kit");
    if (!kit.recipeProblem.empty()) {
        report.fact("recipe", path(kit.recipe) + ": cannot be used: " + kit.recipeProblem);
        report.line("The kit's files were not checked. Run Setup again to repair the installation.");
        return;
    }
    report.fact("recipe", path(kit.recipe) + ", version " + kit.recipeVersion);
    if (!kit.listsKitFiles) {
        report.line("The recipe records no digests of the kit's own files; they were not checked.");
        return;
    }
    checkedFiles(report, kit.files);
}

void builtGameSection(Report& report, const BuiltGameFacts& game) {
    report.section("Built game");
    report.fact("game program", path(game.executable) + (game.executablePresent ? ": present" : ": missing"));
    if (game.stampProblem.empty()) {
        report.fact("build stamp", path(game.stamp) + ": version " + game.stampVersion + ", built " + game.stampBuilt +
                                       " (UTC)");
    } else {
        report.fact("build stamp", path(game.stamp) + ": " + game.stampProblem);
    }
    report.fact("built for this launcher", game.current ? "yes" : "no, the game has to be built");
    if (game.programRemoved) {
        report.fact("security software", std::string("the stamp says the game is built, but its program is gone: ") +
                                              securitySoftwarePhrase + " removed it");
    }
    if (game.executablePresent && !game.kernelFiles.empty()) checkedFiles(report, game.kernelFiles);
}

void logSection(Report& report, const std::string& title, const std::string& name, const LogTail& log,
                bool showError) {
    report.section(title);
    if (log.path.empty()) {
        report.fact(name, "not looked for: the user-data folder cannot be located");
        return;
    }
    if (!log.problem.empty()) {
        report.fact(name, path(log.path) + ": " + log.problem);
        return;
    }
    report.fact(name, path(log.path));
    if (showError) {
        std::string error = "none";
        size_t waits = 0;
        for (const std::string& line : log.lines) {
            if (line.starts_with(errorLinePrefix)) error = line;
            if (isHeldFileWaitLine(line)) ++waits;
        }
        report.fact("error line", error);
        // What the PC's other programs did to the build, each in a line of its own.
        const auto says = [&error](const char* phrase) { return error.find(phrase) != std::string::npos; };
        if (says(securitySoftwarePhrase)) report.fact("security software", "removed or blocked a file of the build");
        if (says(appControlPhrase)) report.fact("app control", "Windows' app control refused a program of the build");
        if (says(heldFilePhrase)) report.fact("held file", "the build stopped on a file another program held");
        if (waits > 0) {
            report.fact("held files", "the build waited " + std::to_string(waits) +
                                          " times for a file another program held (lines \"waited ...\" below)");
        }
    }
    if (log.lines.empty()) {
        report.line("The log is empty.");
        return;
    }
    report.line(log.cut ? "Its last " + std::to_string(log.lines.size()) + " lines:" : "All of it:");
    for (const std::string& line : log.lines) report.line(quoteIndent + line);
}

void settingsSection(Report& report, const std::vector<ShownFile>& files) {
    report.section("Settings files");
    for (const ShownFile& file : files) {
        if (!file.problem.empty()) {
            report.fact(file.label, path(file.path) + ": " + file.problem);
            continue;
        }
        std::string heading = path(file.path) + ", " + byteCount(file.size);
        if (file.cut) heading += "; its first " + byteCount(file.text.size()) + " only";
        report.fact(file.label, heading);
        report.quote(file.text);
    }
}

void variablesSection(Report& report, const std::vector<std::pair<std::string, std::string>>& variables) {
    report.section("Game variables at the next start");
    for (const auto& [name, value] : variables) report.line(name + "=" + value);
}

void spaceSection(Report& report, const std::vector<VolumeSpace>& volumes) {
    report.section("Free space");
    for (const VolumeSpace& volume : volumes) {
        if (volume.folder.empty()) {
            report.fact(volume.label, "the folder cannot be located");
        } else if (!volume.freeBytes) {
            report.fact(volume.label, path(volume.folder) + ": unknown");
        } else {
            report.fact(volume.label, path(volume.folder) + ": " + gigabytes(*volume.freeBytes) + " free (" +
                                          byteCount(*volume.freeBytes) + ")");
        }
    }
}

// The report promises no personal data, yet every path below the user's
// profile carries the account's name, in its own lines and in the quoted
// logs alike. So each private folder is shown as the variable that stands
// for it, found the way Windows compares names: without regard to case. A
// match must end the folder's name ("C:\Users\Al" is not in "C:\Users\Alice").
std::string hidePrivateFolders(const std::string& report,
                               const std::vector<std::pair<fs::path, std::string>>& folders) {
    const std::wstring text = utf8ToWide(report);
    std::wstring upper = text;
    CharUpperBuffW(upper.data(), static_cast<DWORD>(upper.size()));
    std::vector<std::pair<std::wstring, std::wstring>> replacements;
    for (const auto& [folder, variable] : folders) {
        std::wstring name = folder.native();
        while (name.size() > 1 && (name.back() == L'\\' || name.back() == L'/')) name.pop_back();
        CharUpperBuffW(name.data(), static_cast<DWORD>(name.size()));
        if (!name.empty()) replacements.emplace_back(std::move(name), utf8ToWide(variable));
    }
    // A folder inside another (local application data inside the profile) goes first.
    std::stable_sort(replacements.begin(), replacements.end(),
                     [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
    std::wstring result;
    result.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        bool replaced = false;
        for (const auto& [name, variable] : replacements) {
            const size_t end = i + name.size();
            if (upper.compare(i, name.size(), name) == 0 && (end == text.size() || !IsCharAlphaNumericW(text[end]))) {
                result += variable;
                i = end;
                replaced = true;
                break;
            }
        }
        if (!replaced) result += text[i++];
    }
    return wideToUtf8(result);
}

}  // namespace

std::string formatSupportReport(const SupportFacts& facts) {
    Report report;
    report.line("Quellmark Vantorel support report, written " + facts.writtenUtc + " UTC");
    report.line("Paste all of it when you ask for help. It holds no disc contents, memory cards or personal data.");
    systemSection(report, facts.system);
    folderSection(report, facts.folders, facts.system.ansiCodePage);
    discSection(report, facts.disc);
    kitSection(report, facts.kit);
    builtGameSection(report, facts.game);
    logSection(report, "Last build", "build log", facts.buildLog, true);
    logSection(report, "Last game start", "game log", facts.gameLog, false);
    settingsSection(report, facts.settingsFiles);
    variablesSection(report, facts.gameVariables);
    spaceSection(report, facts.space);
    return hidePrivateFolders(report.text(), facts.privateFolders);
}

bool writeSupportReport(const fs::path& file, const LauncherFolders& paths, const SettingsCatalogue& catalogue,
                        const std::atomic<bool>& quitting, const std::function<void()>& lastBuildRead) {
    try {
        const std::string report = formatSupportReport(gatherSupportFacts(paths, catalogue, quitting, lastBuildRead));
        // Hashes stopped by the launcher's end leave findings that are not true.
        if (quitting.load()) return false;
        writeFileAtomic(file, report);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

int runSupportReport(LauncherModel& model, const std::wstring& file) {
    std::error_code error;
    const fs::path target = fs::absolute(file, error);
    if (error || !fs::is_directory(target.parent_path(), error)) return ExitNotVerified;
    try {
        model.folders.userData = userDataFolder();
    } catch (const std::exception&) {
        // The report says that the logs could not be looked for.
    }
    try {
        loadLauncherSettings(model.settings, model.folders.game);
    } catch (const std::exception&) {
        // The settings section shows why launcher.ini could not be read; the variables are the defaults'.
    }
    return writeSupportReport(target, model.folders, model.settings, model.quitting) ? ExitNormal : ExitNotVerified;
}

void startSupportReportInLogs(LauncherModel& model) {
    if (model.reportThread.joinable()) return;
    try {
        model.reportThread.start([window = model.window, folders = model.folders, catalogue = model.settings,
                                  &results = model.workerResults, &quitting = model.quitting] {
            bool told = false;
            const auto lastBuildRead = [&] {
                if (!std::exchange(told, true)) results.post(window, {WorkerResult::Kind::LastBuildRead, 0, {}});
            };
            writeSupportReport(logsFolder(folders.userData) / supportReportName, folders, catalogue, quitting,
                               lastBuildRead);
            // A report that failed before its look holds no build up either.
            lastBuildRead();
            results.post(window, {WorkerResult::Kind::ReportWritten, 0, {}});
        });
        model.reportLooksAtLastBuild = true;
    } catch (const std::exception&) {
        // No thread, no report: the folder still opens, as it does when no
        // problem is shown, and no build waits.
    }
}

}  // namespace quellmark::launcher
