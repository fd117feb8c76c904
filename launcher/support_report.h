// The support report: a plain UTF-8 text that a player pastes into a forum
// post when asking for help. It says in words what the launcher can find out
// about the system, the installation folder, the disc image, the kit, the
// built game, the last build and game start and the settings files, so that
// nobody has to dig through folders. It never holds the disc's contents, the
// memory cards or environment variables other than the game's own.
//
// "--support-report file" writes it unattended; the "Logs folder" button
// leaves one in the logs folder while the home page shows a problem.
#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <string>

#include "launcher/launcher.h"
#include "launcher/support_facts.h"

namespace quellmark::launcher {

// The report's name in the logs folder.
inline constexpr wchar_t supportReportName[] = L"support-report.txt";

std::string formatSupportReport(const SupportFacts& facts);

// Gathers the facts and replaces the file atomically; false when it could
// not be written, or when quitting was set meanwhile (nothing is written then).
// lastBuildRead: see gatherSupportFacts.
bool writeSupportReport(const std::filesystem::path& file, const LauncherFolders& paths,
                        const SettingsCatalogue& catalogue, const std::atomic<bool>& quitting,
                        const std::function<void()>& lastBuildRead = {});

// "--support-report file": exit code 0 written, 2 not written. A missing
// parent folder is refused, not created: a typing error should not leave
// folders behind.
int runSupportReport(LauncherModel& model, const std::wstring& file);

// For the "Logs folder" button: writes the report into the logs folder
// (creating it) on the report thread, because it hashes the disc image and
// every kit file: the window keeps answering and the folder opens at once.
// The thread gets the folders and settings by value and posts ReportWritten
// when done; a click while a report is being written starts no second one.
// A report that cannot be written, or whose thread cannot be started, is
// skipped. Until the report has read what the last build left, the model's
// reportLooksAtLastBuild holds a new build back; the thread then posts
// LastBuildRead (also when the report failed before).
void startSupportReportInLogs(LauncherModel& model);

}  // namespace quellmark::launcher
