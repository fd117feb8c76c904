// Placing the result of the import: the disc folder and the lock that keeps
// a second import out, the temporary copy that only a verified image leaves,
// and the refusal that says what a dump that is not the disc is. What the
// dump is comes from the plan (setup/dump_plan.h); the bytes go through the
// copy-and-hash pipeline (setup/dump_copy.h).
#include "setup/disc_import.h"

#include <windows.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <optional>
#include <vector>

#include "common/files.h"
#include "common/held_files.h"
#include "common/installation_layout.h"
#include "common/iso9660.h"
#include "common/security_refusal.h"
#include "common/text.h"
#include "common/win_handle.h"
#include "setup/cue_sheet_reader.h"
#include "setup/dump_copy.h"
#include "setup/dump_diagnosis.h"
#include "setup/dump_layout.h"
#include "setup/dump_plan.h"
#include "setup/import_error.h"
#include "setup/installed_files.h"
#include "setup/merged_sheet.h"

namespace quellmark::setup {
namespace {

// Room on the drive beyond the image itself: the sheet, and a drive filled
// to its last byte is a drive on which nothing else works.
constexpr uint64_t freeSpaceMargin = 16ull * 1024 * 1024;
// Every file the import places or removes waits this long for a scanner or
// sync tool that holds it, as the builder and setup do; the import keeps no
// log of the waits.
const FilePatience importPatience{scannerFileWait, {}};

[[noreturn]] void failOther(const std::string& message) { failImport(ImportExit::Failure, message); }

std::string cannotWriteDiscFolder(const std::filesystem::path& folder) {
    return "Cannot write to the disc folder " + pathToUtf8(folder) + ". Check that the installation folder is writable.";
}

// The disc folder, created when missing; a failed import that created it
// removes it again (when it is empty), so that it leaves nothing behind.
class DiscFolder {
public:
    explicit DiscFolder(std::filesystem::path path) : path_(std::move(path)) {
        std::error_code error;
        created_ = std::filesystem::create_directories(path_, error);
        if (error || !std::filesystem::is_directory(path_, error)) failOther(cannotWriteDiscFolder(path_));
    }
    DiscFolder(const DiscFolder&) = delete;
    DiscFolder& operator=(const DiscFolder&) = delete;
    ~DiscFolder() {
        if (created_ && !kept_) RemoveDirectoryW(path_.c_str());
    }

    const std::filesystem::path& path() const { return path_; }
    void keep() { kept_ = true; }

private:
    std::filesystem::path path_;
    bool created_ = false;
    bool kept_ = false;
};

// A file in the disc folder that only one import can hold open; the system
// deletes it when the holder ends, however it ends.
UniqueHandle takeImportLock(const std::filesystem::path& lockPath) {
    UniqueHandle lock;
    // The lock of an import that has just ended can be still on its way out
    // (access denied for a moment); a lock held open is a running import,
    // which no wait would end.
    const DWORD error = retryWhileHeld(
        lockPath,
        [&] {
            lock.reset(CreateFileW(lockPath.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr, OPEN_ALWAYS,
                                   FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
            if (lock) return DWORD{0};
            const DWORD refused = GetLastError();
            return refused == ERROR_SHARING_VIOLATION ? DWORD{ERROR_BUSY} : refused;
        },
        {briefFileWait, {}});
    if (error == ERROR_BUSY) {
        failOther("Another disc import into this installation is running. Wait for it to finish, then try again.");
    }
    if (error != 0) failOther(cannotWriteDiscFolder(lockPath.parent_path()));
    return lock;
}

void removeStaleFile(const std::filesystem::path& path) {
    if (const DWORD error = removeFileWaiting(path, importPatience)) {
        if (heldByAnother({path}, error)) failOther(fileFailureMessage("Cannot remove " + pathToUtf8(path), {path}, error));
        failOther(cannotWriteDiscFolder(path.parent_path()));
    }
}

// The copy in the disc folder; removed again unless it was placed.
class TemporaryImage {
public:
    explicit TemporaryImage(std::filesystem::path path)
        : path_(std::move(path)),
          file_(CreateFileW(path_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr)) {
        if (!file_) failOther(cannotWriteDiscFolder(path_.parent_path()));
    }
    TemporaryImage(const TemporaryImage&) = delete;
    TemporaryImage& operator=(const TemporaryImage&) = delete;
    ~TemporaryImage() {
        file_.reset();
        if (!placed_) DeleteFileW(path_.c_str());
    }

    HANDLE handle() const { return file_.get(); }

    // On the disk first, then moved over the target in one step. Someone
    // reading the old image at this instant (the launcher's check, a
    // scanner looking at the new copy) makes the move fail until they are
    // done, so it waits for them.
    void placeAt(const std::filesystem::path& target) {
        if (!FlushFileBuffers(file_.get())) failOther(cannotWriteDiscFolder(path_.parent_path()));
        file_.reset();
        const DWORD error =
            moveFileWaiting(path_, target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH, importPatience);
        if (error == ERROR_FILE_NOT_FOUND) failOther(removedBySecurityMessage(pathToUtf8(path_), "run Setup again"));
        if (error != 0) {
            // The launcher of this installation checking the old image is
            // the case the player can end; anyone else is named.
            const std::filesystem::path launcher = target.parent_path().parent_path() / launcherExecutableName;
            if (!programIsRunning(launcher) && heldByAnother({target, path_}, error)) {
                failOther(fileFailureMessage("Cannot place the disc image", {target, path_}, error));
            }
            failOther("Cannot place the disc image: " + pathToUtf8(target) +
                      " is in use. Close the launcher and try again.");
        }
        placed_ = true;
    }

private:
    std::filesystem::path path_;
    UniqueHandle file_;
    bool placed_ = false;
};

// The sectors of the dump's first track: up to where its sheet starts the
// next track in the same file, or the whole file.
uint64_t firstTrackSectors(const ImportPlan& plan) {
    uint64_t sectors = plan.inputs.front().size / iso9660::rawSectorSize;
    const std::vector<CueTrack>& tracks = plan.sheet.files.front().tracks;
    if (tracks.size() > 1) sectors = std::min<uint64_t>(sectors, tracks[1].indexes.front().frame);
    return sectors;
}

// The bytes of each track as the dump's sheet or descriptor lays them out:
// from its first index to the next track's in the same file, or to the
// file's end. An index past its file's end gives a track of no bytes.
std::vector<uint64_t> trackBytesOf(const ImportPlan& plan) {
    std::vector<uint64_t> bytes;
    for (size_t i = 0; i < plan.inputs.size(); ++i) {
        const std::vector<CueTrack>& tracks = plan.sheet.files[i].tracks;
        for (size_t t = 0; t < tracks.size(); ++t) {
            const uint64_t start = uint64_t{tracks[t].indexes.front().frame} * iso9660::rawSectorSize;
            const uint64_t end = t + 1 < tracks.size()
                                     ? uint64_t{tracks[t + 1].indexes.front().frame} * iso9660::rawSectorSize
                                     : plan.inputs[i].size;
            bytes.push_back(end - std::min(end, start));
        }
    }
    return bytes;
}

// Tells the player what the dump is, with the figures behind it in the
// notes. The inputs are hashed again, each on its own, unless a pass that
// already read them has nothing to add (a lone file); that pass reports no
// progress, as the bar has been filled once.
[[noreturn]] void refuseDump(ImportPlan& plan, const DiscIdentity& supported, const ImportNote& note,
                             const ImportProgress& progress, std::optional<std::string> wholeDigest = std::nullopt) {
    DumpFacts facts;
    facts.fromSheet = plan.fromSheet;
    std::vector<std::string> digests;
    if (wholeDigest && plan.inputs.size() == 1) {
        digests.push_back(*wholeDigest);
    } else {
        for (InputFile& input : plan.inputs) {
            LARGE_INTEGER afterHead{};
            afterHead.QuadPart = static_cast<LONGLONG>(input.head.size());
            if (!SetFilePointerEx(input.handle.get(), afterHead, nullptr, FILE_BEGIN)) {
                failOther("Cannot read " + pathToUtf8(input.path));
            }
        }
        const ImportProgress quiet = [](int, const std::string&) {};
        wholeDigest = copyAndHash(plan.inputs, nullptr, {}, "Checking your dump", wholeDigest ? quiet : progress,
                                  &digests);
    }
    facts.sha256 = *wholeDigest;
    for (size_t i = 0; i < plan.inputs.size(); ++i) {
        const InputFile& input = plan.inputs[i];
        facts.files.push_back({input.name, input.size, digests[i], plan.sheet.files[i].tracks.size()});
    }
    facts.trackBytes = trackBytesOf(plan);
    const InputFile& first = plan.inputs.front();
    const std::unique_ptr<std::istream> firstTrack =
        discBytesStream(std::make_unique<std::ifstream>(first.path, std::ios::binary),
                        first.runs.empty() ? std::vector<StoredRun>{{0, first.size, 0}} : first.runs);
    facts.dataTrack = readDataTrack(*firstTrack, firstTrackSectors(plan));
    const Diagnosis diagnosis = diagnoseDump(facts, supported);
    for (const std::string& detail : diagnosis.details) note(detail);
    failImport(ImportExit::NotTheSupportedDisc, diagnosis.message);
}

void checkFreeSpace(const std::filesystem::path& folder, uint64_t imageSize) {
    ULARGE_INTEGER available{};
    if (!GetDiskFreeSpaceExW(folder.c_str(), &available, nullptr, nullptr)) return;  // not known: the copy will tell
    const uint64_t needed = imageSize + freeSpaceMargin;
    if (available.QuadPart < needed) {
        constexpr uint64_t megabyte = 1024 * 1024;
        failOther("Not enough free space for the disc image on the drive of " + pathToUtf8(folder) + ": " +
                  std::to_string((needed + megabyte - 1) / megabyte) + " MB needed, " +
                  std::to_string(available.QuadPart / megabyte) + " MB free.");
    }
}

// The dump is the installation's own image when its one file is that image
// (the player's dump left in the disc folder, or the image chosen again): it
// is then checked where it lies and never copied over itself. A dump that
// only partly lies there cannot be merged into it without replacing the
// player's files, so it is refused.
bool usedInPlace(const ImportPlan& plan, const std::filesystem::path& installation) {
    const std::filesystem::path image = discImagePath(installation);
    const bool imageIsInput = std::any_of(plan.inputs.begin(), plan.inputs.end(),
                                          [&](const InputFile& input) { return sameFile(input.path, image); });
    if (imageIsInput && plan.inputs.size() == 1) return true;
    if (imageIsInput || sameFile(plan.dump, cueSheetPath(installation))) {
        failOther("Your dump lies in the installation's disc folder under the names setup gives the disc image "
                  "and its sheet, which it would have to replace. Move the dump to another folder and select it "
                  "there.");
    }
    return false;
}

std::wstring relativeName(const std::filesystem::path& path, const std::filesystem::path& installation) {
    return path.lexically_relative(installation).wstring();
}

}  // namespace

std::filesystem::path temporaryImagePath(const std::filesystem::path& installation) {
    std::filesystem::path path = discImagePath(installation);
    path += L".tmp";
    return path;
}

std::filesystem::path importLockPath(const std::filesystem::path& installation) {
    return discImagePath(installation).parent_path() / L"QuellmarkDiscImport.lock";
}

void importDisc(const std::filesystem::path& dump, const std::filesystem::path& installation,
                const DiscIdentity& supported, const ImportProgress& progress, const ImportNote& noteOrNone) {
    const ImportNote note = noteOrNone ? noteOrNone : [](const std::string&) {};
    progress(0, "Reading your dump");
    std::error_code error;
    if (!std::filesystem::is_directory(installation, error)) {
        failOther("The installation folder does not exist: " + pathToUtf8(installation) + ".");
    }
    const std::filesystem::path image = discImagePath(installation);
    DiscFolder folder(image.parent_path());
    const UniqueHandle lock = takeImportLock(importLockPath(installation));
    // What an import that was killed left; the lock says none is running now.
    std::filesystem::path staleSheet = cueSheetPath(installation);
    staleSheet += L".tmp";
    removeStaleFile(temporaryImagePath(installation));
    removeStaleFile(staleSheet);

    ImportPlan plan = planImport(dump, supported, note);
    const uint64_t size = plan.totalSize();
    if (size < supported.size && plan.fromSheet) {
        // A sheet that left tracks out (a dump of the data track alone, or a
        // sheet edited by hand) explains the missing bytes.
        size_t listed = 0;
        for (const CueFile& file : plan.sheet.files) listed += file.tracks.size();
        const size_t needed = discTracks(supported.tracks).size();
        if (listed < needed) failImport(ImportExit::NotTheSupportedDisc, missingTracksMessage(listed, needed));
    }
    // Nothing to place: only hashed, for the diagnosis.
    if (size != supported.size) refuseDump(plan, supported, note, progress);
    std::vector<uint64_t> sectors;
    for (size_t i = 0; i < plan.inputs.size(); ++i) {
        const InputFile& input = plan.inputs[i];
        if (i + 1 < plan.inputs.size() && input.size % iso9660::rawSectorSize != 0) {
            note("Track file " + input.name + ": " + std::to_string(input.size) + " bytes");
            failImport(ImportExit::NotTheSupportedDisc, partialSectorTrackMessage(input.name));
        }
        sectors.push_back(input.size / iso9660::rawSectorSize);
    }
    // The sheet is the disc's own layout: the tracks are as fixed as its bytes,
    // and a lone image or a sheet that merged tracks would lose them. The
    // dump's sheet must still place its tracks inside its files.
    mergedCueSheet(plan.sheet, sectors, pathToUtf8(image.filename()));
    const std::string sheet = discSheet(supported, pathToUtf8(image.filename()));
    if (usedInPlace(plan, installation)) {
        const std::string sha256 = copyAndHash(plan.inputs, nullptr, {}, "Checking your disc image", progress);
        if (sha256 != supported.sha256) refuseDump(plan, supported, note, progress, sha256);
        // The player's own sheet stays as they wrote it; a missing one is ours to write.
        if (!std::filesystem::exists(cueSheetPath(installation), error)) {
            writeFileAtomic(cueSheetPath(installation), sheet, importPatience);
            recordInstalledFiles(installation, {relativeName(cueSheetPath(installation), installation)});
        }
        folder.keep();
        progress(100, "Your disc image is ready");
        return;
    }
    checkFreeSpace(folder.path(), size);

    TemporaryImage copy(temporaryImagePath(installation));
    const std::string sha256 = copyAndHash(plan.inputs, copy.handle(), cannotWriteDiscFolder(folder.path()),
                                           "Copying and checking your disc image", progress);
    if (sha256 != supported.sha256) refuseDump(plan, supported, note, progress, sha256);
    // The dump may be the installation's own image: let go of it before it is replaced.
    plan.inputs.clear();
    copy.placeAt(image);
    writeFileAtomic(cueSheetPath(installation), sheet, importPatience);
    recordInstalledFiles(installation, {relativeName(image, installation), relativeName(cueSheetPath(installation), installation)});
    folder.keep();
    progress(100, "Your disc image is ready");
}

}  // namespace quellmark::setup
