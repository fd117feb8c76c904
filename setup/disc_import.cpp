#include "setup/disc_import.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <condition_variable>
#include <fstream>
#include <memory>
#include <optional>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include "common/files.h"
#include "common/held_files.h"
#include "common/installation_layout.h"
#include "common/iso9660.h"
#include "common/security_refusal.h"
#include "common/sha256.h"
#include "common/text.h"
#include "common/win_handle.h"
#include "setup/cue_sheet_reader.h"
#include "setup/dump_diagnosis.h"
#include "setup/dump_form.h"
#include "setup/import_error.h"
#include "setup/installed_files.h"
#include "setup/merged_sheet.h"

namespace quellmark::setup {
namespace {

constexpr DWORD chunkBytes = 4 * 1024 * 1024;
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

// One file of the dump, open for reading: its start already read (to tell
// its form), the rest read by the copy, so every byte is read once.
struct InputFile {
    std::filesystem::path path;
    std::string name;  // as the player knows it: the sheet's FILE name, or the file name
    UniqueHandle handle;
    uint64_t size = 0;
    std::string head;
};

InputFile openInput(const std::filesystem::path& path, const std::string& name) {
    InputFile input{path, name, UniqueHandle(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                                         OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr)),
                    0, {}};
    const auto cannotRead = [&] { failOther("Cannot read " + pathToUtf8(path)); };
    if (!input.handle) cannotRead();
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(input.handle.get(), &size)) cannotRead();
    input.size = static_cast<uint64_t>(size.QuadPart);
    input.head.resize(static_cast<size_t>(std::min<uint64_t>(input.size, dumpHeadBytes)));
    DWORD read = 0;
    if (!input.head.empty() &&
        (!ReadFile(input.handle.get(), input.head.data(), static_cast<DWORD>(input.head.size()), &read, nullptr) ||
         read != input.head.size())) {
        cannotRead();
    }
    return input;
}

// What will be copied: the track files in order, and the sheet that
// describes them (a lone image gets a sheet of one data track).
struct ImportPlan {
    std::filesystem::path dump;  // the sheet, or the lone image
    std::vector<InputFile> inputs;
    CueSheet sheet;
    bool fromSheet = false;  // the player's sheet, not a lone image's

    uint64_t totalSize() const {
        uint64_t total = 0;
        for (const InputFile& input : inputs) total += input.size;
        return total;
    }
};

// Older dumping tools save the sheet in the ANSI code page.
CueSheet readSheetText(const std::string& text) { return readCueSheet(utf8OrCodePageToUtf8(text, GetACP())); }

CueSheet loneImageSheet(const std::string& name) {
    CueTrack track;
    track.number = 1;
    track.mode = "MODE2/2352";
    track.indexes.push_back({1, 0});
    CueFile file{name, "BINARY", {track}};
    return CueSheet{{file}};
}

InputFile openTrackFile(const std::filesystem::path& sheetFolder, const CueFile& file) {
    const std::filesystem::path path = sheetFolder / utf8ToWide(file.name);
    std::error_code error;
    if (!std::filesystem::exists(path, error)) {
        // A dump packed with ECM keeps the track's name with ".ecm" after it.
        std::filesystem::path packed = path;
        packed += L".ecm";
        if (std::filesystem::exists(packed, error)) {
            failImport(ImportExit::FormNotImportable, trackFileFormMessage(file.name + ".ecm", DumpForm::Ecm));
        }
        failOther("The cue sheet names a track file that is missing: " + file.name +
                  ". Keep the .cue file in the folder with its track files.");
    }
    InputFile input = openInput(path, file.name);
    const DumpForm form = recogniseDumpForm(input.head, input.size, "");
    if (isPackedForm(form)) failImport(ImportExit::FormNotImportable, trackFileFormMessage(file.name, form));
    return input;
}

ImportPlan planFromSheet(InputFile sheetFile) {
    // More than a sheet's limit is read only to be refused as too large.
    std::string text = sheetFile.head;
    if (sheetFile.size > text.size()) {
        text.resize(static_cast<size_t>(std::min<uint64_t>(sheetFile.size, maxCueSheetBytes + 1)));
        DWORD read = 0;
        const auto wanted = static_cast<DWORD>(text.size() - sheetFile.head.size());
        if (!ReadFile(sheetFile.handle.get(), text.data() + sheetFile.head.size(), wanted, &read, nullptr) ||
            read != wanted) {
            failOther("Cannot read " + pathToUtf8(sheetFile.path));
        }
    }
    ImportPlan plan;
    plan.dump = sheetFile.path;
    plan.fromSheet = true;
    plan.sheet = readSheetText(text);
    for (const CueFile& file : plan.sheet.files) {
        if (file.type != "BINARY") {
            failImport(ImportExit::FormNotImportable,
                       "The cue sheet names a " + file.type + " file, " + file.name +
                           "; the game needs every track as raw binary data. Make a raw .bin/.cue dump of your disc.");
        }
        for (const CueTrack& track : file.tracks) {
            if (sectorBytesOfMode(track.mode) != iso9660::rawSectorSize) {
                failImport(ImportExit::FormNotImportable,
                           "Track " + std::to_string(track.number) + " of the cue sheet has " + track.mode +
                               " sectors; the game needs raw 2352-byte sectors. Make a raw .bin/.cue dump of your "
                               "disc.");
            }
        }
    }
    const std::filesystem::path folder = sheetFile.path.parent_path();
    for (const CueFile& file : plan.sheet.files) plan.inputs.push_back(openTrackFile(folder, file));
    return plan;
}

// A cue sheet in the folder of a chosen track file that names it: the player
// chose one file of a dump whose sheet is right beside it. Sheets that cannot
// be read are passed over; the first by name that names the file is taken.
std::optional<std::filesystem::path> sheetNaming(const std::filesystem::path& trackFile) {
    std::vector<std::filesystem::path> sheets;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(trackFile.parent_path(), error)) {
        std::error_code entryError;
        if (asciiLower(pathToUtf8(entry.path().extension())) == ".cue" && entry.is_regular_file(entryError) &&
            entry.file_size(entryError) <= maxCueSheetBytes) {
            sheets.push_back(entry.path());
        }
    }
    std::sort(sheets.begin(), sheets.end());
    for (const std::filesystem::path& sheet : sheets) {
        try {
            for (const CueFile& file : readSheetText(readFileBytes(sheet)).files) {
                if (sameFile(sheet.parent_path() / utf8ToWide(file.name), trackFile)) return sheet;
            }
        } catch (const std::exception&) {
            // Not a sheet, or not readable: not the dump's.
        }
    }
    return std::nullopt;
}

bool isTrackOf(uint64_t size, const DiscIdentity& supported) {
    const std::vector<uint64_t> sizes = discTrackSizes(supported);
    return sizes.size() > 1 && std::find(sizes.begin(), sizes.end(), size) != sizes.end();
}

ImportPlan planImport(const std::filesystem::path& dump, const DiscIdentity& supported, const ImportNote& note) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(dump, error)) {
        failOther("The selected file does not exist: " + pathToUtf8(dump) + ".");
    }
    InputFile input = openInput(dump, pathToUtf8(dump.filename()));
    const DumpForm form = recogniseDumpForm(input.head, input.size, asciiLower(pathToUtf8(dump.extension())));
    if (form == DumpForm::CueSheet) return planFromSheet(std::move(input));
    // An audio track does not begin like a data sector: a file that does
    // not is still a track file when a sheet beside it names it, or when it
    // has the size of a track of the disc (its bytes will tell).
    if (form != DumpForm::RawImage && form != DumpForm::NotADiscImage) {
        failImport(ImportExit::FormNotImportable, formMessage(form));
    }
    if (const std::optional<std::filesystem::path> sheet = sheetNaming(dump)) {
        note("The cue sheet " + pathToUtf8(*sheet) + " names " + input.name +
             ": the dump is that sheet with all its track files.");
        input.handle.reset();
        return planFromSheet(openInput(*sheet, pathToUtf8(sheet->filename())));
    }
    if (form == DumpForm::NotADiscImage && !isTrackOf(input.size, supported)) {
        failImport(ImportExit::FormNotImportable, formMessage(form));
    }
    ImportPlan plan;
    plan.dump = dump;
    plan.sheet = loneImageSheet(input.name);
    plan.inputs.push_back(std::move(input));
    return plan;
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

// The copy in three stages over a ring of chunks: a reader thread reads the
// inputs in turn, the calling thread hashes, and a writer thread, when there
// is a copy, writes each hashed chunk. Hashing sets the pace; reading and
// writing run beside it, and the ring takes up the disk's hiccups. Every
// byte is read once.
class ChunkRing {
public:
    ChunkRing(std::vector<InputFile>& inputs, HANDLE copy, std::string writeFailure)
        : inputs_(inputs),
          copy_(copy),
          writeFailure_(std::move(writeFailure)),
          buffers_(std::make_unique_for_overwrite<char[]>(ringChunks * static_cast<size_t>(chunkBytes))),
          reader_([this] { read(); }),
          writer_(copy != nullptr ? std::thread([this] { write(); }) : std::thread()) {}
    ChunkRing(const ChunkRing&) = delete;
    ChunkRing& operator=(const ChunkRing&) = delete;
    ~ChunkRing() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
        reader_.join();
        if (writer_.joinable()) writer_.join();
    }

    // The next chunk in order, empty after the last one. Throws when a read
    // or a write has failed.
    std::span<const char> next() {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return hashed_ < read_ || readEnded_ || !failure_.empty(); });
        if (!failure_.empty()) failOther(failure_);
        if (hashed_ == read_) return {};
        const size_t slot = hashed_ % ringChunks;
        return {buffers_.get() + slot * chunkBytes, sizes_[slot]};
    }

    // The chunk from next() is hashed: on to the writer, or back to the reader.
    void hashed() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            ++hashed_;
        }
        changed_.notify_all();
    }

    // Waits until every hashed chunk is written; throws when a write failed.
    void finish() {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return copy_ == nullptr || written_ == hashed_ || !failure_.empty(); });
        if (!failure_.empty()) failOther(failure_);
    }

private:
    static constexpr size_t ringChunks = 8;
    // The copy goes to the disk every few chunks while the rest is hashed, so
    // the flush before the image is placed finds little left to do.
    static constexpr uint64_t flushEveryChunks = 4;

    void fail(const std::string& failure) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (failure_.empty()) failure_ = failure;
        }
        changed_.notify_all();
    }

    void read() {
        for (InputFile& input : inputs_) {
            uint64_t left = input.size;
            while (left > 0) {
                char* chunk = nullptr;
                {
                    std::unique_lock<std::mutex> lock(mutex_);
                    const auto freed = [this] { return copy_ != nullptr ? written_ : hashed_; };
                    changed_.wait(lock, [&] { return stopping_ || read_ - freed() < ringChunks; });
                    if (stopping_) return;
                    chunk = buffers_.get() + (read_ % ringChunks) * chunkBytes;
                }
                DWORD size = 0;
                if (left == input.size && !input.head.empty()) {
                    // The start was read when the form was told.
                    size = static_cast<DWORD>(input.head.size());
                    std::copy(input.head.begin(), input.head.end(), chunk);
                } else {
                    const auto wanted = static_cast<DWORD>(std::min<uint64_t>(left, chunkBytes));
                    if (!ReadFile(input.handle.get(), chunk, wanted, &size, nullptr) || size != wanted) {
                        fail("Cannot read " + pathToUtf8(input.path));
                        return;
                    }
                }
                left -= size;
                {
                    std::lock_guard<std::mutex> lock(mutex_);
                    sizes_[read_ % ringChunks] = size;
                    ++read_;
                }
                changed_.notify_all();
            }
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            readEnded_ = true;
        }
        changed_.notify_all();
    }

    void write() {
        for (uint64_t chunk = 0;; ++chunk) {
            const char* data = nullptr;
            DWORD size = 0;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                changed_.wait(lock, [this] { return stopping_ || written_ < hashed_; });
                if (stopping_) return;
                data = buffers_.get() + (written_ % ringChunks) * chunkBytes;
                size = sizes_[written_ % ringChunks];
            }
            DWORD written = 0;
            if (!WriteFile(copy_, data, size, &written, nullptr) || written != size ||
                ((chunk + 1) % flushEveryChunks == 0 && !FlushFileBuffers(copy_))) {
                fail(writeFailure_);
                return;
            }
            {
                std::lock_guard<std::mutex> lock(mutex_);
                ++written_;
            }
            changed_.notify_all();
        }
    }

    std::vector<InputFile>& inputs_;
    HANDLE copy_;
    std::string writeFailure_;
    std::unique_ptr<char[]> buffers_;
    std::array<DWORD, ringChunks> sizes_{};
    std::mutex mutex_;
    std::condition_variable changed_;
    uint64_t read_ = 0;  // chunks read, hashed and written so far
    uint64_t hashed_ = 0;
    uint64_t written_ = 0;
    bool readEnded_ = false;
    std::string failure_;  // the first failure of a read or a write
    bool stopping_ = false;
    std::thread reader_;  // last: they start once everything above is ready
    std::thread writer_;
};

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

// Reads every input to its recorded size, hashes it and, given a copy,
// writes it there; reports progress from 1 to 99. Returns the digest text;
// given inputDigests, also each input's own digest there (a chunk never
// holds bytes of two inputs).
std::string copyAndHash(std::vector<InputFile>& inputs, HANDLE copy, const std::string& writeFailure,
                        const std::string& phrase, const ImportProgress& progress,
                        std::vector<std::string>* inputDigests = nullptr) {
    uint64_t total = 0;
    for (const InputFile& input : inputs) total += input.size;
    ChunkRing ring(inputs, copy, writeFailure);
    Sha256Stream sha;
    std::optional<Sha256Stream> inputSha;
    if (inputDigests) inputSha.emplace();
    size_t input = 0;
    uint64_t inputLeft = inputs.empty() ? 0 : inputs.front().size;
    uint64_t done = 0;
    int lastPercent = -1;
    for (std::span<const char> chunk = ring.next(); !chunk.empty(); chunk = ring.next()) {
        sha.add(chunk.data(), chunk.size());
        if (inputSha) {
            // Empty inputs have no chunk: their digest is that of nothing.
            while (inputLeft == 0) {
                inputDigests->push_back(inputSha->finishHex());
                inputSha.emplace();
                inputLeft = inputs[++input].size;
            }
            inputSha->add(chunk.data(), chunk.size());
            inputLeft -= chunk.size();
        }
        ring.hashed();
        done += chunk.size();
        const auto percent = static_cast<int>(1 + done * 98 / total);
        if (percent != lastPercent) progress(percent, phrase);
        lastPercent = percent;
    }
    ring.finish();
    if (inputSha) {
        while (inputDigests->size() < inputs.size()) {
            inputDigests->push_back(inputSha->finishHex());
            inputSha.emplace();
        }
    }
    return sha.finishHex();
}

// The sectors of the dump's first track: up to where its sheet starts the
// next track in the same file, or the whole file.
uint64_t firstTrackSectors(const ImportPlan& plan) {
    uint64_t sectors = plan.inputs.front().size / iso9660::rawSectorSize;
    const std::vector<CueTrack>& tracks = plan.sheet.files.front().tracks;
    if (tracks.size() > 1) sectors = std::min<uint64_t>(sectors, tracks[1].indexes.front().frame);
    return sectors;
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
    std::ifstream firstTrack(plan.inputs.front().path, std::ios::binary);
    facts.dataTrack = readDataTrack(firstTrack, firstTrackSectors(plan));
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
            failImport(ImportExit::NotTheSupportedDisc, partialSectorTrackMessage(input.name, input.size));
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
