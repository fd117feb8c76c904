// What the support report says, gathered from the system and the
// installation without changing either. Gathering never fails: an input that
// is missing or unreadable becomes a fact in words (a problem text), so the
// report always has every section. The text itself is made by
// formatSupportReport (support_report.h) from these facts alone.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "launcher/disc_check.h"
#include "launcher/launcher.h"

namespace quellmark::launcher {

struct SystemFacts {
    std::string windowsVersion;  // "10.0 build 19045", or "unknown"
    unsigned ansiCodePage = 0;
    unsigned systemDpi = 0;
    std::optional<std::string> compatibilityLayer;  // its version, when the process runs under one
};

struct FolderFacts {
    std::filesystem::path installation;
    std::optional<std::filesystem::path> toolForm;  // as the build tools will see it; none: the builder refuses it
};

struct DiscFacts {
    std::filesystem::path image;
    DiscIdentity expected;
    DiscInspection found;
};

// How a file compares with the digest the recipe records for it. Replaced:
// a build started after the report looked changed it before it was hashed.
enum class FileCheck { Matches, Differs, Missing, Unreadable, Replaced };

// A file of the last build as the report first saw it, before any hash: a
// build started meanwhile removes or replaces it, and is let start once
// every such file has been seen.
struct SeenFile {
    std::filesystem::path path;
    std::string expected;  // the recipe's digest
    bool present = false;
    uint64_t size = 0;
    uint64_t written = 0;  // the last write time, in the system's file-time units
};

struct CheckedFile {
    std::string name;  // as the recipe names it
    FileCheck check = FileCheck::Missing;
};

struct KitFacts {
    std::filesystem::path recipe;
    std::string recipeProblem;  // empty when the recipe was read and parsed
    std::string recipeVersion;
    bool listsKitFiles = false;  // whether the recipe records the kit's own files
    std::vector<CheckedFile> files;
};

struct BuiltGameFacts {
    std::filesystem::path executable;
    bool executablePresent = false;
    std::filesystem::path stamp;
    std::string stampProblem;  // empty when the stamp was read and parsed
    std::string stampVersion;
    std::string stampBuilt;
    bool current = false;  // what the launcher decides from the two files
    bool programRemoved = false;  // the stamp of this version vouches for a program that is gone
    std::vector<CheckedFile> kernelFiles;  // the recipe's kernel files in the game's cache
    std::vector<SeenFile> kernelFilesSeen;  // the same, as first seen, in the same order
};

// The last lines of a log, without their line ends.
struct LogTail {
    std::filesystem::path path;
    std::string problem;  // "not found" or why it could not be read; empty when read
    std::vector<std::string> lines;
    bool cut = false;  // earlier lines were left out
};

// A small text file shown whole.
struct ShownFile {
    std::string label;  // its place in the game folder
    std::filesystem::path path;
    std::string problem;  // "not found" or why it could not be read; empty when read
    uint64_t size = 0;
    std::string text;
    bool cut = false;  // only the beginning of an oversized file is shown
};

struct VolumeSpace {
    std::string label;  // which folder's volume, in words
    std::filesystem::path folder;
    std::optional<uint64_t> freeBytes;
};

struct SupportFacts {
    std::string writtenUtc;  // "2024-05-01 12:00:00"
    SystemFacts system;
    FolderFacts folders;
    DiscFacts disc;
    KitFacts kit;
    BuiltGameFacts game;
    LogTail buildLog;
    LogTail gameLog;
    std::vector<ShownFile> settingsFiles;
    std::vector<std::pair<std::string, std::string>> gameVariables;  // what the next game start sets
    std::vector<VolumeSpace> space;
    // Folders whose names carry the account's name, each with the variable
    // that stands for it in the report.
    std::vector<std::pair<std::filesystem::path, std::string>> privateFolders;
};

// Each folder whose name carries the account's name (with the text that
// stands for it) under every name the report may meet it by: its own, its
// short (8.3) form, which the build tools and their command lines may use
// whatever the long name looks like, and below a compatibility layer its
// name on the host system. A folder that is a whole volume is left out.
std::vector<std::pair<std::filesystem::path, std::string>> privateFolderForms(
    const std::vector<std::pair<std::filesystem::path, std::string>>& folders);

// How many lines of each log the report shows.
inline constexpr size_t logTailLines = 60;

// Gathers everything for the report on this installation; paths.userData is
// empty when the user-data folder cannot be located. Reads what the last
// build left (its log, stamp and game) first and then calls lastBuildRead
// (when set), so that a new build can wait for that before it touches them.
// Then hashes the disc image and the kit's files, stopping at the next chunk
// or file once quitting is set (the facts are then of no use).
SupportFacts gatherSupportFacts(const LauncherFolders& paths, const SettingsCatalogue& catalogue,
                                const std::atomic<bool>& quitting, const std::function<void()>& lastBuildRead = {});

}  // namespace quellmark::launcher
