#include "launcher/support_facts.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <fstream>
#include <system_error>

#include "common/files.h"
#include "common/installation_layout.h"
#include "common/json.h"
#include "common/locations.h"
#include "common/sha256.h"
#include "common/shared_files.h"
#include "common/text.h"
#include "common/tool_path.h"
#include "launcher/build_check.h"
#include "launcher/game_launch.h"
#include "launcher/settings/key_bindings.h"
#include "launcher/settings/settings_files.h"

namespace quellmark::launcher {
namespace {

namespace fs = std::filesystem;

// Logs can grow large (a game left running for hours); only their end is read.
constexpr uint64_t logReadLimit = 1024 * 1024;
// Settings files are a few kilobytes; a bigger one is damaged and shown only in part.
constexpr uint64_t shownFileLimit = 64 * 1024;

std::string utcNow() {
    SYSTEMTIME now{};
    GetSystemTime(&now);
    char text[32];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u", now.wYear, now.wMonth, now.wDay, now.wHour,
                  now.wMinute, now.wSecond);
    return text;
}

// RtlGetVersion reports the real version; GetVersionExW answers what the
// manifest allows and would hide a newer Windows.
std::string windowsVersion() {
    using RtlGetVersionFunction = LONG(WINAPI*)(OSVERSIONINFOW*);
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    if (ntdll == nullptr) return "unknown";
    const auto rtlGetVersion =
        reinterpret_cast<RtlGetVersionFunction>(reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlGetVersion")));
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof info;
    if (rtlGetVersion == nullptr || rtlGetVersion(&info) != 0) return "unknown";
    return std::to_string(info.dwMajorVersion) + "." + std::to_string(info.dwMinorVersion) + " build " +
           std::to_string(info.dwBuildNumber);
}

// A compatibility layer that runs Windows programs elsewhere exports its
// version from ntdll. Only the person helping reads this; nothing depends on it.
std::optional<std::string> compatibilityLayer() {
    using VersionFunction = const char*(CDECL*)();
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    if (ntdll == nullptr) return std::nullopt;
    const auto version =
        reinterpret_cast<VersionFunction>(reinterpret_cast<void*>(GetProcAddress(ntdll, "wine_get_version")));
    if (version == nullptr) return std::nullopt;
    const char* text = version();
    return std::string(text != nullptr ? text : "unknown version");
}

SystemFacts systemFacts() {
    SystemFacts facts;
    facts.windowsVersion = windowsVersion();
    facts.ansiCodePage = GetACP();
    facts.systemDpi = GetDpiForSystem();
    facts.compatibilityLayer = compatibilityLayer();
    return facts;
}

// bytes [offset, offset + count) of the file, fewer at its end; a failed read is an error.
std::string readFilePart(const fs::path& path, uint64_t offset, uint64_t count) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("Cannot read " + pathToUtf8(path));
    std::string bytes(static_cast<size_t>(count), '\0');
    in.seekg(static_cast<std::streamoff>(offset));
    in.read(bytes.data(), static_cast<std::streamsize>(count));
    if (in.bad() || (!in && !in.eof())) throw std::runtime_error("Cannot read " + pathToUtf8(path));
    bytes.resize(static_cast<size_t>(in.gcount()));
    return bytes;
}

// "not found" when there is no such file, else empty and the file's size.
std::string locate(const fs::path& path, uint64_t& size) {
    std::error_code error;
    if (!fs::is_regular_file(path, error)) return "not found";
    size = fs::file_size(path, error);
    return error ? "Cannot read " + pathToUtf8(path) : "";
}

LogTail readLogTail(const fs::path& path) {
    LogTail tail;
    tail.path = path;
    uint64_t size = 0;
    tail.problem = locate(path, size);
    if (!tail.problem.empty()) return tail;
    try {
        const uint64_t start = size > logReadLimit ? size - logReadLimit : 0;
        std::string bytes = readFilePart(path, start, size - start);
        // Reading from the middle of the file starts inside a line.
        if (start > 0) bytes.erase(0, std::min(bytes.size(), bytes.find('\n') + 1));
        tail.lines = splitLines(bytes);
        tail.cut = start > 0 || tail.lines.size() > logTailLines;
        if (tail.lines.size() > logTailLines) tail.lines.erase(tail.lines.begin(), tail.lines.end() - logTailLines);
    } catch (const std::exception& failure) {
        tail.problem = failure.what();
    }
    return tail;
}

// A file of the game folder, named by its place in that folder.
ShownFile readShownFile(const fs::path& path, const fs::path& gameFolder) {
    ShownFile shown;
    shown.label = pathToUtf8(path.lexically_relative(gameFolder));
    shown.path = path;
    shown.problem = locate(path, shown.size);
    if (!shown.problem.empty()) return shown;
    try {
        shown.text = readFilePart(path, 0, std::min(shown.size, shownFileLimit));
        shown.cut = shown.size > shownFileLimit;
    } catch (const std::exception& failure) {
        shown.problem = failure.what();
    }
    return shown;
}

FileCheck checkFile(const fs::path& path, const std::string& expected, const std::atomic<bool>& quitting) {
    std::error_code error;
    if (!fs::is_regular_file(path, error)) return FileCheck::Missing;
    try {
        const auto goOn = [&quitting](uint64_t, uint64_t) { return !quitting.load(); };
        return sha256File(path, goOn) == expected ? FileCheck::Matches : FileCheck::Differs;
    } catch (const std::exception&) {
        return FileCheck::Unreadable;
    }
}

// What the last build left of a file: whether it is there, its size and its
// last write time, read from its directory entry (no open, no hash).
SeenFile seeFile(const fs::path& path, const std::string& expected) {
    SeenFile seen{path, expected};
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data) &&
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        seen.present = true;
        seen.size = (uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
        seen.written = (uint64_t{data.ftLastWriteTime.dwHighDateTime} << 32) | data.ftLastWriteTime.dwLowDateTime;
    }
    return seen;
}

bool sameAsSeen(const SeenFile& seen) {
    const SeenFile now = seeFile(seen.path, seen.expected);
    return now.present == seen.present && now.size == seen.size && now.written == seen.written;
}

// The file as seen earlier: hashed now, unless a build changed it since (or
// while it was being hashed).
FileCheck checkSeenFile(const SeenFile& seen, const std::atomic<bool>& quitting) {
    if (!seen.present) return FileCheck::Missing;
    if (!sameAsSeen(seen)) return FileCheck::Replaced;
    const FileCheck check = checkFile(seen.path, seen.expected, quitting);
    return sameAsSeen(seen) ? check : FileCheck::Replaced;
}

// Checks each (name, digest) member of a recipe object against the file of
// that name below folder. Once quitting is set the rest are not even opened:
// a kit of many small files would otherwise hold the launcher's end for a
// whole pass over them.
std::vector<CheckedFile> checkListedFiles(const JsonValue& listing, const fs::path& folder, const std::string& prefix,
                                          const std::atomic<bool>& quitting) {
    std::vector<CheckedFile> files;
    for (const auto& [name, digest] : asObject(listing).members) {
        if (quitting.load()) break;
        const fs::path path = (folder / fs::path(utf8ToWide(name))).make_preferred();
        files.push_back({prefix + name, checkFile(path, asString(digest), quitting)});
    }
    return files;
}

// Reads the kit's recipe; its kit files are checked later, by checkKitFiles.
KitFacts readRecipe(const fs::path& installation, JsonValue& recipe) {
    KitFacts kit;
    kit.recipe = recipePath(kitFolderOf(installation));
    try {
        recipe = parseJsonDocument(readFileBytes(kit.recipe));
        kit.recipeVersion = asString(member(recipe, "version"));
    } catch (const std::exception& failure) {
        kit.recipeProblem = failure.what();
    }
    return kit;
}

void checkKitFiles(KitFacts& kit, const fs::path& installation, const JsonValue& recipe,
                   const std::atomic<bool>& quitting) {
    if (!kit.recipeProblem.empty()) return;
    try {
        if (const JsonValue* shipped = findMember(recipe, "kit")) {
            kit.listsKitFiles = true;
            kit.files = checkListedFiles(member(*shipped, "files"), kitFolderOf(installation), "", quitting);
        }
    } catch (const std::exception& failure) {
        kit.recipeProblem = failure.what();
    }
}

BuiltGameFacts builtGameFacts(const LauncherFolders& paths, const JsonValue& recipe) {
    BuiltGameFacts game;
    game.executable = gameExecutable(paths);
    std::error_code error;
    game.executablePresent = fs::is_regular_file(game.executable, error);
    game.stamp = buildStampPath(paths.game);
    uint64_t size = 0;
    game.stampProblem = locate(game.stamp, size);
    if (game.stampProblem.empty()) {
        try {
            const JsonValue stamp = parseJsonDocument(readFileBytes(game.stamp));
            game.stampVersion = asString(member(stamp, "version"));
            game.stampBuilt = asString(member(stamp, "built_utc"));
        } catch (const std::exception& failure) {
            game.stampProblem = failure.what();
        }
    }
    game.current = isGameBuilt(paths.game);
    game.programRemoved = isGameProgramRemoved(paths.game);
    // The kernel files the game loads at start; a build puts them below its
    // cache folder. They are only looked at here, and hashed once a new
    // build may start (checkSeenFiles).
    try {
        if (const JsonValue* kernel = findMember(recipe, "kernel")) {
            const std::string cacheDir = asString(member(*kernel, "cache_dir"));
            const fs::path folder = kernelCacheRoot(paths.game) / utf8ToWide(cacheDir);
            for (const auto& [name, digest] : asObject(member(*kernel, "files")).members) {
                const fs::path path = (folder / fs::path(utf8ToWide(name))).make_preferred();
                game.kernelFiles.push_back({"cache/" + cacheDir + "/" + name, FileCheck::Missing});
                game.kernelFilesSeen.push_back(seeFile(path, asString(digest)));
            }
        }
    } catch (const std::exception&) {
        // A recipe this damaged is already reported in the kit section.
    }
    return game;
}

void checkSeenFiles(BuiltGameFacts& game, const std::atomic<bool>& quitting) {
    for (size_t i = 0; i < game.kernelFilesSeen.size() && !quitting.load(); ++i) {
        game.kernelFiles[i].check = checkSeenFile(game.kernelFilesSeen[i], quitting);
    }
}

// The volume of a folder that may not exist yet is the volume of its nearest existing parent.
VolumeSpace volumeSpace(const std::string& label, const fs::path& folder) {
    VolumeSpace space{label, folder, std::nullopt};
    if (folder.empty()) return space;
    fs::path probe = folder;
    std::error_code error;
    while (!fs::is_directory(probe, error) && probe.has_relative_path()) probe = probe.parent_path();
    ULARGE_INTEGER available{};
    if (GetDiskFreeSpaceExW(probe.c_str(), &available, nullptr, nullptr)) space.freeBytes = available.QuadPart;
    return space;
}

// The folders whose names carry the account's name: local application data
// and the profile, and the home folder that a compatibility layer running us
// on Linux names in its environment as an NT path ("\??\Z:\home\<name>").
std::vector<std::pair<fs::path, std::string>> accountFolders() {
    std::vector<std::pair<fs::path, std::string>> folders;
    const std::pair<fs::path (*)(), const char*> known[] = {{localAppDataFolder, "%LOCALAPPDATA%"},
                                                            {profileFolder, "%USERPROFILE%"}};
    for (const auto& [locate, variable] : known) {
        try {
            folders.emplace_back(locate(), variable);
        } catch (const std::exception&) {
            // A folder the shell cannot name cannot show up in the report either.
        }
    }
    std::wstring home(32768, L'\0');
    home.resize(GetEnvironmentVariableW(L"WINEHOMEDIR", home.data(), static_cast<DWORD>(home.size())));
    if (home.starts_with(L"\\??\\")) folders.emplace_back(home.substr(4), "~");
    return folders;
}

// The short (8.3) form of a folder, when the file system gives it one.
std::optional<fs::path> shortForm(const fs::path& folder) {
    std::wstring buffer(32768, L'\0');
    const DWORD length = GetShortPathNameW(folder.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0 || length >= buffer.size()) return std::nullopt;
    buffer.resize(length);
    return fs::path(std::move(buffer));
}

// The folder's name on the host system below a compatibility layer, which
// its tools and logs may print ("/home/<name>"); none on Windows.
std::optional<fs::path> hostForm(const fs::path& folder) {
    using UnixNameFunction = char*(CDECL*)(const wchar_t*);
    HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    if (kernel == nullptr) return std::nullopt;
    const auto unixName = reinterpret_cast<UnixNameFunction>(
        reinterpret_cast<void*>(GetProcAddress(kernel, "wine_get_unix_file_name")));
    if (unixName == nullptr) return std::nullopt;
    char* name = unixName(folder.c_str());
    if (name == nullptr) return std::nullopt;
    const std::string text = name;
    HeapFree(GetProcessHeap(), 0, name);
    return fs::path(utf8ToWide(text));
}

}  // namespace

std::vector<std::pair<fs::path, std::string>> privateFolderForms(
    const std::vector<std::pair<fs::path, std::string>>& folders) {
    std::vector<std::pair<fs::path, std::string>> forms;
    for (const auto& [folder, variable] : folders) {
        // A root ("Z:\" for a home of "/") would hide every path of its volume.
        if (!folder.has_relative_path()) continue;
        forms.emplace_back(folder, variable);
        for (const std::optional<fs::path>& other : {shortForm(folder), hostForm(folder)}) {
            if (other && other->has_relative_path() && *other != folder) forms.emplace_back(*other, variable);
        }
    }
    return forms;
}

SupportFacts gatherSupportFacts(const LauncherFolders& paths, const SettingsCatalogue& catalogue,
                                const std::atomic<bool>& quitting, const std::function<void()>& lastBuildRead) {
    SupportFacts facts;
    facts.writtenUtc = utcNow();
    facts.system = systemFacts();
    facts.folders = {paths.installation, toolSafeForm(paths.installation)};

    // The last build first, before any slow hash: a build started from the
    // window meanwhile empties its log and removes its stamp, and the report
    // would describe that build instead of the one the player asks about.
    JsonValue recipe;
    facts.kit = readRecipe(paths.installation, recipe);
    facts.game = builtGameFacts(paths, recipe);
    if (!paths.userData.empty()) {
        facts.buildLog = readLogTail(buildLogPath(paths.userData));
        facts.gameLog = readLogTail(gameLogPath(paths.userData));
    }
    if (lastBuildRead) lastBuildRead();
    checkSeenFiles(facts.game, quitting);

    facts.disc.image = discImagePath(paths.installation);
    facts.disc.expected = supportedDisc();
    facts.disc.found = inspectDiscImage(facts.disc.image, facts.disc.expected, DiscHashProgress(quitting));
    checkKitFiles(facts.kit, paths.installation, recipe, quitting);

    for (const fs::path& file : {launcherSettingsPath(paths.game), gameSettingsPath(paths.game),
                                 featureStatePath(paths.game), keyBindingsPath(paths.game)}) {
        facts.settingsFiles.push_back(readShownFile(file, paths.game));
    }

    for (const auto& [name, value] : gameEnvironment(catalogue, false)) {
        if (!value.empty()) facts.gameVariables.emplace_back(wideToUtf8(name), wideToUtf8(value));
    }

    facts.space = {volumeSpace("installation", paths.installation), volumeSpace("user data", paths.userData)};
    facts.privateFolders = privateFolderForms(accountFolders());
    return facts;
}

}  // namespace quellmark::launcher
