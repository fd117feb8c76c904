#include "setup/dump_plan.h"

#include <windows.h>

#include <algorithm>
#include <optional>

#include "common/files.h"
#include "common/iso9660.h"
#include "common/text.h"
#include "setup/alcohol_descriptor.h"
#include "setup/clonecd_control.h"
#include "setup/dump_form.h"
#include "setup/import_error.h"
#include "setup/nero_image.h"
#include "setup/wave_audio.h"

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

// Reads bytes of an input from an offset, leaving the file where they end.
std::string readAt(const InputFile& input, uint64_t offset, size_t bytes) {
    std::string data(bytes, '\0');
    LARGE_INTEGER at{};
    at.QuadPart = static_cast<LONGLONG>(offset);
    DWORD read = 0;
    if (!SetFilePointerEx(input.handle.get(), at, nullptr, FILE_BEGIN) ||
        (bytes > 0 && (!ReadFile(input.handle.get(), data.data(), static_cast<DWORD>(bytes), &read, nullptr) ||
                       read != bytes))) {
        failPlan("Cannot read " + pathToUtf8(input.path));
    }
    return data;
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

std::string fileName(const std::filesystem::path& path) { return pathToUtf8(path.filename()); }

std::filesystem::path withExtension(std::filesystem::path path, const wchar_t* extension) {
    path.replace_extension(extension);
    return path;
}

bool isFile(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

// Where a file that a sheet or a descriptor names lies: as written (beside
// it, or where an absolute name says), else beside it by the name's last
// component. A dump copied from the PC that made it keeps that PC's paths
// ("C:\Users\someone\Dumps\Quellmark (Track 1).bin"), with either separator.
std::optional<std::filesystem::path> namedFileBeside(const std::filesystem::path& folder, const std::string& name) {
    const std::filesystem::path asWritten = folder / utf8ToWide(name);
    if (isFile(asWritten)) return asWritten;
    const size_t separator = name.find_last_of("\\/");
    if (separator == std::string::npos || separator + 1 == name.size()) return std::nullopt;
    const std::filesystem::path beside = folder / utf8ToWide(name.substr(separator + 1));
    if (isFile(beside)) return beside;
    return std::nullopt;
}

[[noreturn]] void failRip(const std::string& trackFile, AudioKind kind) {
    if (kind == AudioKind::Unknown) {
        failImport(ImportExit::FormNotImportable,
                   "The track file " + trackFile +
                       " is not a WAVE file of the disc's audio (16-bit stereo PCM at 44100 Hz); the game needs every "
                       "track as the disc's own bytes. Make a raw .bin/.cue dump of your disc.");
    }
    failImport(ImportExit::FormNotImportable,
               "The track file " + trackFile + " is " + audioKindName(kind) +
                   ": a rip whose audio cannot give the disc's bytes back. Make a raw .bin/.cue dump of your disc.");
}

// A WAVE track file of the disc's own audio format holds after its header
// exactly the track's bytes, which are copied; any other audio is refused.
InputFile waveTrack(InputFile input, const ImportNote& note) {
    const AudioTrackFile audio = readAudioTrackFile(input.head, input.size);
    if (audio.kind != AudioKind::CdPcmWave) {
        if (!audio.format.empty()) note("The track file " + input.name + " holds " + audio.format + ".");
        failRip(input.name, audio.kind);
    }
    input.runs = {{audio.dataOffset, audio.dataBytes, 0}};
    input.head.clear();
    input.size = audio.dataBytes;
    return input;
}

InputFile openTrackFile(const std::filesystem::path& path, const CueFile& file, const ImportNote& note) {
    InputFile input = openInput(path, file.name);
    if (file.type == "WAVE") return waveTrack(std::move(input), note);
    const DumpForm form = recogniseDumpForm(input.head, input.size, "");
    if (isPackedForm(form)) failImport(ImportExit::FormNotImportable, trackFileFormMessage(file.name, form));
    return input;
}

ImportPlan planFromSheet(InputFile sheetFile, const ImportNote& note) {
    // More than a sheet's limit is read only to be refused as too large.
    std::string text = sheetFile.head;
    if (sheetFile.size > text.size()) {
        text += readAt(sheetFile, text.size(),
                       static_cast<size_t>(std::min<uint64_t>(sheetFile.size, maxCueSheetBytes + 1)) - text.size());
    }
    ImportPlan plan;
    plan.dump = sheetFile.path;
    plan.fromSheet = true;
    plan.sheet = readSheetText(text);
    for (const CueFile& file : plan.sheet.files) {
        if (file.type == "MP3") failRip(file.name, AudioKind::Mp3);
        if (file.type != "BINARY" && file.type != "WAVE") {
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
    std::vector<std::filesystem::path> paths;
    std::vector<std::string> missing;
    for (const CueFile& file : plan.sheet.files) {
        const std::optional<std::filesystem::path> path = namedFileBeside(folder, file.name);
        if (path) {
            paths.push_back(*path);
            continue;
        }
        // A dump packed with ECM keeps the track's name with ".ecm" after it.
        if (namedFileBeside(folder, file.name + ".ecm")) {
            failImport(ImportExit::FormNotImportable, trackFileFormMessage(file.name + ".ecm", DumpForm::Ecm));
        }
        missing.push_back(file.name);
    }
    // Every missing file at once: the player gathers them in one go.
    if (missing.size() == 1) {
        failPlan("The cue sheet names a track file that is missing: " + missing.front() +
                 ". Keep the .cue file in the folder with its track files.");
    }
    if (!missing.empty()) {
        std::string names;
        for (const std::string& name : missing) names += (names.empty() ? "" : ", ") + name;
        failPlan("The cue sheet names track files that are missing: " + names +
                 ". Keep the .cue file in the folder with its track files.");
    }
    for (size_t i = 0; i < paths.size(); ++i) plan.inputs.push_back(openTrackFile(paths[i], plan.sheet.files[i], note));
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
                const std::optional<std::filesystem::path> named = namedFileBeside(sheet.parent_path(), file.name);
                if (named && sameFile(*named, trackFile)) return sheet;
            }
        } catch (const std::exception&) {
            // Not a sheet, or not readable: not the dump's.
        }
    }
    return std::nullopt;
}

// A dump of a descriptor and the data file it names, each as the player
// knows it.
struct DescribedDump {
    const char* form;        // "CloneCD", "Alcohol 120%", "Nero"
    const char* descriptor;  // what the descriptor is called: "control file", "descriptor", "image"
    std::filesystem::path descriptorPath;
};

[[noreturn]] void failMissingPart(const std::filesystem::path& chosen, const std::string& chosenIs,
                                  const std::filesystem::path& missing, const std::string& missingIs,
                                  const std::filesystem::path& select) {
    failPlan(chosenIs + " " + fileName(chosen) + " needs " + missingIs + " " + fileName(missing) +
             ", which is not beside it. Put " + fileName(missing) + " in the folder of " + fileName(chosen) +
             ", then select " + fileName(select) + ".");
}

// Reads a descriptor's layout, turning what its reader found into the
// player's sentence (the reader's own words go to the details).
template <typename Read>
DumpLayout readLayout(const DescribedDump& dump, const std::string& dataName, const ImportNote& note, Read&& read) {
    const std::string descriptor = fileName(dump.descriptorPath);
    try {
        return read();
    } catch (const DamagedDescriptor& error) {
        note("The " + std::string(dump.form) + " " + dump.descriptor + " " + descriptor + ": " + error.what() + ".");
        failImport(ImportExit::FormNotImportable,
                   "The " + std::string(dump.form) + " " + dump.descriptor + " " + descriptor +
                       " cannot be read: it is damaged or cut short. Copy the dump again, or dump your disc again.");
    } catch (const DataFileMismatch& error) {
        note("The " + std::string(dump.form) + " " + dump.descriptor + " " + descriptor + ": " + error.what() + ".");
        failImport(ImportExit::NotTheSupportedDisc,
                   "The image file " + dataName + " does not match its " + dump.form + " " + dump.descriptor + " " +
                       descriptor +
                       ": the copy is incomplete, or the two come from different dumps. Copy the dump again, or dump "
                       "your disc again.");
    } catch (const NotRawSectors& error) {
        failImport(ImportExit::FormNotImportable,
                   "This " + std::string(dump.form) + " dump stores its tracks in sectors of " +
                       std::to_string(error.sectorBytes()) +
                       " bytes; the game needs the disc's raw 2352-byte sectors. Make a raw .bin/.cue dump of your "
                       "disc.");
    }
}

std::string readDescriptor(const std::filesystem::path& path) {
    const InputFile file = openInput(path, fileName(path));
    if (file.size > maxDescriptorBytes) return std::string(maxDescriptorBytes + 1, '\0');
    return file.size > file.head.size() ? readAt(file, 0, static_cast<size_t>(file.size)) : file.head;
}

// The plan of a dump whose data file holds the disc by the descriptor's layout.
ImportPlan planFromLayout(const std::filesystem::path& descriptor, InputFile data, const DumpLayout& layout) {
    data.runs = layout.runs;
    data.head.clear();
    data.size = layout.discBytes();
    ImportPlan plan;
    plan.dump = descriptor;
    plan.fromSheet = true;
    plan.sheet = CueSheet{{CueFile{data.name, "BINARY", layout.tracks}}};
    plan.inputs.push_back(std::move(data));
    return plan;
}

ImportPlan planFromCloneCd(const std::filesystem::path& control, const ImportNote& note) {
    const std::filesystem::path image = withExtension(control, L".img");
    if (!isFile(image)) failMissingPart(control, "The CloneCD dump", image, "its image file", control);
    const std::string text = readDescriptor(control);
    InputFile data = openInput(image, fileName(image));
    const DumpLayout layout = readLayout({"CloneCD", "control file", control}, data.name, note,
                                         [&] { return readCloneCdControl(text, data.size); });
    return planFromLayout(control, std::move(data), layout);
}

ImportPlan planFromAlcohol(const std::filesystem::path& descriptor, const ImportNote& note) {
    const DescribedDump dump{"Alcohol 120%", "descriptor", descriptor};
    const std::string bytes = readDescriptor(descriptor);
    bool narrow = false;
    std::string named = readLayout(dump, "", note, [&] {
        DumpLayout layout;
        layout.dataFile = alcoholDataFileName(bytes, narrow);
        return layout;
    }).dataFile;
    if (narrow) named = utf8OrCodePageToUtf8(named, GetACP());
    const std::filesystem::path expected =
        named.empty() ? withExtension(descriptor, L".mdf") : descriptor.parent_path() / utf8ToWide(named);
    const std::optional<std::filesystem::path> image =
        namedFileBeside(descriptor.parent_path(), named.empty() ? fileName(expected) : named);
    if (!image) failMissingPart(descriptor, "The Alcohol 120% dump", expected, "its image file", descriptor);
    InputFile data = openInput(*image, fileName(*image));
    const DumpLayout layout = readLayout(dump, data.name, note, [&] { return readAlcoholDescriptor(bytes, data.size); });
    return planFromLayout(descriptor, std::move(data), layout);
}

ImportPlan planFromNero(InputFile image, const ImportNote& note) {
    const size_t tailBytes = static_cast<size_t>(std::min<uint64_t>(image.size, neroTailBytes));
    const std::string tail = readAt(image, image.size - tailBytes, tailBytes);
    const std::filesystem::path path = image.path;
    const DumpLayout layout = readLayout({"Nero", "image", path}, image.name, note,
                                         [&] { return readNeroImage(tail, image.size); });
    return planFromLayout(path, std::move(image), layout);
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
    const std::string extension = asciiLower(pathToUtf8(dump.extension()));
    // A CloneCD dump's image or subchannel file, or an Alcohol dump's image,
    // chosen: its descriptor beside it is the dump.
    if (extension == ".img" || extension == ".sub") {
        const std::filesystem::path control = withExtension(dump, L".ccd");
        if (isFile(control)) {
            note("The CloneCD control file " + pathToUtf8(control) + " describes " + fileName(dump) +
                 ": the dump is that control file with its image.");
            return planFromCloneCd(control, note);
        }
        if (extension == ".sub") {
            failMissingPart(dump, "The subchannel file of a CloneCD dump", control, "its control file", control);
        }
    }
    const std::filesystem::path descriptorBeside = withExtension(dump, L".mds");
    if (extension == ".mdf" && isFile(descriptorBeside)) {
        note("The Alcohol 120% descriptor " + pathToUtf8(descriptorBeside) + " describes " + fileName(dump) +
             ": the dump is that descriptor with its image.");
        return planFromAlcohol(descriptorBeside, note);
    }
    InputFile input = openInput(dump, fileName(dump));
    const DumpForm form = recogniseDumpForm(input.head, input.size, extension);
    // Without its descriptor, an image of whole raw sectors (and not of whole
    // 2448-byte ones, which would carry subchannel data) is still the disc's
    // raw image; any other needs the descriptor to be read.
    if (extension == ".mdf" && (form != DumpForm::RawImage || input.size % rawSectorBytes != 0 ||
                                input.size % rawSectorWithSubchannelBytes == 0)) {
        failMissingPart(dump, "The Alcohol 120% image", descriptorBeside, "its descriptor", descriptorBeside);
    }
    if (form == DumpForm::CueSheet) return planFromSheet(std::move(input), note);
    if (form == DumpForm::CloneCdControl) return planFromCloneCd(dump, note);
    if (form == DumpForm::AlcoholDescriptor) return planFromAlcohol(dump, note);
    if (form == DumpForm::NeroImage) return planFromNero(std::move(input), note);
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
        return planFromSheet(openInput(*sheet, fileName(*sheet)), note);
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
