#include "setup/dump_plan.h"

#include <windows.h>

#include <algorithm>
#include <optional>

#include "common/files.h"
#include "common/iso9660.h"
#include "common/text.h"
#include "setup/dump_form.h"
#include "setup/import_error.h"

namespace quellmark::setup {
namespace {

[[noreturn]] void failPlan(const std::string& message) { failImport(ImportExit::Failure, message); }

InputFile openInput(const std::filesystem::path& path, const std::string& name) {
    InputFile input{path, name, UniqueHandle(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                                         OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr)),
                    0, {}};
    const auto cannotRead = [&] { failPlan("Cannot read " + pathToUtf8(path)); };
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
        failPlan("The cue sheet names a track file that is missing: " + file.name +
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
            failPlan("Cannot read " + pathToUtf8(sheetFile.path));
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

}  // namespace

ImportPlan planImport(const std::filesystem::path& dump, const DiscIdentity& supported, const ImportNote& note) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(dump, error)) {
        failPlan("The selected file does not exist: " + pathToUtf8(dump) + ".");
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

}  // namespace quellmark::setup
