// QuellmarkDiscImport.exe run for real under Wine on dumps made by the
// fixture writers: the forms it imports (split tracks, other names, a lone
// image), the forms it explains, dumps of other discs, and the faults (a
// killed import, a concurrent one, an image held open). Whatever happens, a
// good image in place stays byte for byte, and nothing is left behind.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "common/files.h"
#include "common/installation_layout.h"
#include "common/sha256.h"
#include "common/text.h"
#include "common/win_handle.h"
#include "setup/cue_sheet_reader.h"
#include "setup/disc_identity.h"
#include "setup/disc_import.h"
#include "setup/dump_form.h"
#include "setup/import_log.h"
#include "tests/support/cue_sheet.h"
#include "tests/support/demo_disc.h"
#include "tests/support/dump_forms.h"
#include "tests/support/iso9660_writer.h"
#include "tests/support/kit_disc.h"
#include "tests/support/process_run.h"
#include "tests/support/raw_disc.h"
#include "tests/support/scanner_beside.h"
#include "tests/support/test_folder.h"

namespace quellmark::testing {
namespace {

namespace fs = std::filesystem;

const std::wstring importExe = QUELLMARK_QUELLMARKDISCIMPORT_EXE;
const std::wstring scannerExe = QUELLMARK_SCANNER_HELPER_EXE;
// Blanks and letters beyond ASCII, as a player's folders have them.
const std::wstring installationName = L"Spiele\\Quellmark Vantorel \u00c5sa \u65e5\u672c";

struct ImportRun {
    DWORD exitCode = 0;
    std::vector<std::string> lines;  // without their CR LF
    bool everyLineEndsInCrLf = true;
};

ImportRun runImport(const std::vector<std::wstring>& arguments) {
    ArgumentList all{importExe};
    all.insert(all.end(), arguments.begin(), arguments.end());
    const ProcessResult result = runCaptured(all, {}, L"", 120000);
    EXPECT_FALSE(result.timedOut);
    ImportRun run{result.exitCode, {}, true};
    for (size_t at = 0; at < result.output.size();) {
        size_t end = result.output.find('\n', at);
        if (end == std::string::npos) end = result.output.size();
        std::string line = result.output.substr(at, end - at);
        if (line.empty() || line.back() != '\r') run.everyLineEndsInCrLf = false;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        run.lines.push_back(line);
        at = end + 1;
    }
    return run;
}

ImportRun importInto(const fs::path& dump, const fs::path& installation) {
    return runImport({dump.wstring(), installation.wstring()});
}

std::string lastLine(const ImportRun& run) { return run.lines.empty() ? std::string() : run.lines.back(); }

// The demo disc, which this build's disc import accepts, and other discs made the same way.
std::string discImage(const KitOptions& options) {
    TestFolder scratch;
    writeDiscImage(scratch / "disc.bin", demoProgram(), options);
    return readFileBytes(scratch / "disc.bin");
}

const std::string& demoImage() {
    static const std::string image = discImage({});
    return image;
}

std::string sectors(const std::string& image, size_t first, size_t count) {
    return image.substr(first * rawSectorSize, count * rawSectorSize);
}

void writeBytes(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.flush());
}


// The ISO 9660 volume of the demo disc as a 2048-byte-sector image.
std::string isoImage() {
    const IsoVolume volume = buildIsoVolume("QUELLMARK", demoDiscEntries(demoProgram(), demoProgramIdentifier));
    std::string image;
    for (const std::string& block : volume.blocks) image += block;
    return image;
}

// Everything the import may leave in the disc folder besides the image and its sheet.
std::vector<std::string> leftovers(const fs::path& installation) {
    std::vector<std::string> found;
    const fs::path disc = discImagePath(installation).parent_path();
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(disc, error)) {
        const fs::path name = entry.path().filename();
        if (name != L"Quellmark.bin" && name != L"Quellmark.cue") found.push_back(pathToUtf8(name));
    }
    return found;
}

// A dump in the folder "dumps" of the test folder; returns the file to select.
using DumpWriter = std::function<fs::path(const fs::path& dumps)>;

fs::path singleFile(const fs::path& dumps, const std::wstring& name, const std::string& bytes) {
    writeBytes(dumps / name, bytes);
    return dumps / name;
}

// The demo image split into files at the given sectors, with the sheet that names them.
fs::path splitDump(const fs::path& dumps, const std::vector<SplitTrack>& tracks, const std::vector<size_t>& firstSectors,
                   const std::string& image = demoImage()) {
    const size_t total = image.size() / rawSectorSize;
    for (size_t i = 0; i < tracks.size(); ++i) {
        const size_t end = i + 1 < firstSectors.size() ? firstSectors[i + 1] : total;
        writeBytes(dumps / utf8ToWide(tracks[i].fileName), sectors(image, firstSectors[i], end - firstSectors[i]));
    }
    writeBytes(dumps / L"Quellmark (USA).cue", splitCueSheet(tracks));
    return dumps / L"Quellmark (USA).cue";
}

// The demo image as "Quellmark (USA).bin" beside a sheet that names it as given.
DumpWriter imageWithSheetNaming(const std::string& nameInSheet) {
    return [nameInSheet](const fs::path& dumps) {
        writeBytes(dumps / L"Quellmark (USA).bin", demoImage());
        writeBytes(dumps / L"Quellmark (USA).cue", cueSheet(nameInSheet));
        return dumps / L"Quellmark (USA).cue";
    };
}

const std::vector<SplitTrack> oneAudioTrack{{"Quellmark (USA) (Track 1).bin", "MODE2/2352"},
                                            {"Quellmark (USA) (Track 2).bin", "AUDIO", 150}};
const std::vector<SplitTrack> twoAudioTracks{{"Quellmark (USA) (Track 1).bin", "MODE2/2352"},
                                             {"Quellmark (USA) (Track 2).bin", "AUDIO", 150, 150},
                                             {"Quellmark (USA) (Track 3).bin", "AUDIO", 150}};

// A dump of several files under the names given; the writer returns the one chosen.
struct DumpPart {
    std::wstring name;
    std::string bytes;
};

DumpWriter dumpOf(std::vector<DumpPart> parts, std::wstring chosen) {
    return [parts, chosen](const fs::path& dumps) {
        for (const DumpPart& part : parts) writeBytes(dumps / part.name, part.bytes);
        return dumps / chosen;
    };
}

uint32_t sectorsOf(const std::string& image) { return static_cast<uint32_t>(image.size() / rawSectorSize); }

std::vector<DumpPart> cloneCdDump(const std::string& image = demoImage(),
                                  const std::vector<DumpTrack>& tracks = demoDumpTracks()) {
    return {{L"Quellmark.ccd", cloneCdControl(tracks, sectorsOf(image))},
            {L"Quellmark.img", image},
            {L"Quellmark.sub", cloneCdSubchannel(sectorsOf(image))}};
}

std::vector<DumpPart> alcoholDump(uint16_t sectorBytes, const std::string& image = demoImage(),
                                  const std::vector<DumpTrack>& tracks = demoDumpTracks()) {
    return {{L"Quellmark.mds", alcoholDescriptor(tracks, sectorsOf(image), sectorBytes)},
            {L"Quellmark.mdf", alcoholImage(image, sectorBytes)}};
}

// The demo disc with its audio track 100 sectors short, as a dump of such a
// disc lays it out: its descriptor agrees with its data file.
std::string shortAudioTrack() { return demoImage().substr(0, (2048 - 100) * rawSectorSize); }

// The demo disc split in two track files, the sheet naming them as written.
DumpWriter splitDumpNaming(const std::string& trackOne, const std::string& trackTwo, const std::string& typeTwo = "BINARY",
                           const std::string& trackTwoBytes = sectors(demoImage(), 1598, 450)) {
    return [=](const fs::path& dumps) {
        writeBytes(dumps / L"Quellmark (USA) (Track 1).bin", sectors(demoImage(), 0, 1598));
        const std::string twoName = trackTwo.substr(trackTwo.find_last_of("\\/") + 1);
        writeBytes(dumps / utf8ToWide(twoName), trackTwoBytes);
        std::string sheet = splitCueSheet({{trackOne, "MODE2/2352"}, {trackTwo, "AUDIO", 150}});
        if (typeTwo != "BINARY") {
            const size_t at = sheet.rfind("\" BINARY");
            sheet.replace(at, 8, "\" " + typeTwo);
        }
        writeBytes(dumps / L"Quellmark (USA).cue", sheet);
        return dumps / L"Quellmark (USA).cue";
    };
}

struct ImportCase {
    const char* name;
    DumpWriter write;
    DWORD exitCode;
    std::function<std::string()> lastLine;  // the run's last line
    std::string note = {};                  // a line the run prints before it, when one is awaited
};

std::vector<ImportCase> importCases() {
    const std::string ready = "PROGRESS 100 Your disc image is ready";
    const auto line = [](std::string text) { return [text] { return text; }; };
    const auto error = [](std::string text) { return [text] { return "ERROR " + text; }; };
    const auto form = [](setup::DumpForm which) { return [which] { return "ERROR " + setup::formMessage(which); }; };
    const auto signature = [](const char* name, std::string bytes) {
        return [name, bytes](const fs::path& dumps) { return singleFile(dumps, utf8ToWide(name), bytes); };
    };
    const auto cutBy = [](uint64_t bytes) {
        return [bytes](const fs::path& dumps) {
            return singleFile(dumps, L"Quellmark.bin", demoImage().substr(0, demoImage().size() - bytes));
        };
    };
    KitOptions altered;
    altered.discFault = DiscFault::ProgramAltered;
    const std::string otherContent = discImage(altered);
    KitOptions otherProgram;
    otherProgram.discFault = DiscFault::ProgramMissing;  // boots KQTR_041.71
    const std::string otherRelease = discImage(otherProgram);
    KitOptions longer;
    longer.discSize = 2100ull * rawSectorSize;
    longer.programIdentifier = "KQTE_999.99;1";
    const std::string otherRegion = discImage(longer);
    const std::string trackOne = "Quellmark (USA) (Track 1).bin";
    const std::string incomplete = ". Copy or dump it again.";
    const auto firstTrackAlone = [](const std::string& name) {
        return "The file " + name +
               " is the first track of the supported disc, cut short, and alone: the .cue sheet and its other track "
               "are not beside it. Copy the whole dump again (its .cue sheet and all its track files) into one "
               "folder, then select the sheet.";
    };
    const auto shortTrackIn = [](const std::string& name) {
        return "Track 2 of your dump (in " + name +
               ") is shorter than that track of the supported disc: the dump is incomplete. Copy or dump it again.";
    };
    const std::string anotherRelease =
        "This is KQTR-04171, not KQTR-04170: another release, region or revision of the game. Select a dump of the "
        "Quellmark USA release KQTR-04170.";
    const auto rip = [](const std::string& what) {
        return "The track file Quellmark (USA) (Track 2)." + what +
               ": a rip whose audio cannot give the disc's bytes back. Make a raw .bin/.cue dump of your disc.";
    };
    std::string pastTheEnd = alcoholDescriptor(demoDumpTracks(), 2048, 2448);
    pastTheEnd.replace(alcoholSessionsOffsetAt, 4, "\xF0\xFF\xFF\x7F");
    std::string neroPastTheEnd = neroImage(demoImage(), demoDumpTracks());
    neroPastTheEnd.replace(neroPastTheEnd.size() - 8, 8, std::string("\0\0\0\x01\0\0\0\0", 8));
    std::string cloneCdPastTheEnd = cloneCdControl(demoDumpTracks(), 2048);
    cloneCdPastTheEnd.replace(cloneCdPastTheEnd.rfind("INDEX 1=1748"), 12, "INDEX 1=9999");
    return {
        {"image and sheet under other names", imageWithSheetNaming("Quellmark (USA).bin"), 0, line(ready)},
        {"a sheet naming its image in another letter case", imageWithSheetNaming("QUELLMARK (usa).BIN"), 0,
         line(ready)},
        {"split tracks: data and one audio track with INDEX 00",
         [](const fs::path& dumps) { return splitDump(dumps, oneAudioTrack, {0, 1800}); }, 0, line(ready)},
        {"split tracks: data and two audio tracks with PREGAP and INDEX 00",
         [](const fs::path& dumps) { return splitDump(dumps, twoAudioTracks, {0, 1500, 1800}); }, 0, line(ready)},
        {"a lone .bin", [](const fs::path& dumps) { return singleFile(dumps, L"Quellmark.img", demoImage()); }, 0,
         line(ready)},
        {"names with blanks, quotes and letters beyond ASCII",
         [](const fs::path& dumps) {
             const fs::path folder = dumps / L"D\u00fcmps \u00e9t\u00e9 \u65e5\u672c";
             const std::string name = "Quellmark 'Vantorel' (Caf\xC3\xA9) \xE6\x97\xA5.bin";
             writeBytes(folder / utf8ToWide(name), demoImage());
             writeBytes(folder / L"\u00e9t\u00e9.cue", "FILE \"" + name + "\" BINARY\r\n  TRACK 01 MODE2/2352\r\n"
                                                     "    INDEX 01 00:00:00\r\n");
             return folder / L"\u00e9t\u00e9.cue";
         },
         0, line(ready)},
        {"a sheet saved in the ANSI code page naming a track beyond ASCII",
         [](const fs::path& dumps) {
             writeBytes(dumps / L"Vantor\u00e9l.bin", demoImage());
             writeBytes(dumps / L"Vantorel.cue", "FILE \"Vantor\xE9l.bin\" BINARY\r\n  TRACK 01 MODE2/2352\r\n"
                                                  "    INDEX 01 00:00:00\r\n");
             return dumps / L"Vantorel.cue";
         },
         0, line(ready)},
        {"a sheet naming a missing track",
         [](const fs::path& dumps) {
             const fs::path sheet = splitDump(dumps, oneAudioTrack, {0, 1800});
             fs::remove(dumps / L"Quellmark (USA) (Track 2).bin");
             return sheet;
         },
         4,
         error("The cue sheet names a track file that is missing: Quellmark (USA) (Track 2).bin. Keep the .cue file "
               "in the folder with its track files.")},
        {"a track packed with ECM beside its sheet",
         [](const fs::path& dumps) {
             const fs::path sheet = splitDump(dumps, oneAudioTrack, {0, 1800});
             writeBytes(dumps / L"Quellmark (USA) (Track 2).bin.ecm", std::string("ECM\0\x01", 5));
             fs::remove(dumps / L"Quellmark (USA) (Track 2).bin");
             return sheet;
         },
         2, [] { return "ERROR " + setup::trackFileFormMessage("Quellmark (USA) (Track 2).bin.ecm", setup::DumpForm::Ecm); }},
        {"an ISO image", [](const fs::path& dumps) { return singleFile(dumps, L"Quellmark.iso", isoImage()); }, 2,
         form(setup::DumpForm::Iso2048)},
        {"an ISO image named .bin", [](const fs::path& dumps) { return singleFile(dumps, L"Quellmark.bin", isoImage()); },
         2, form(setup::DumpForm::Iso2048)},
        {"a CHD image", signature("Quellmark.chd", "MComprHD" + std::string(4096, '\x01')), 2, form(setup::DumpForm::Chd)},
        {"a PBP file", signature("EBOOT.PBP", std::string("\0PBP\0\0\1\0", 8) + std::string(4096, '\x02')), 2,
         form(setup::DumpForm::Pbp)},
        {"an ECM file", signature("Quellmark.bin.ecm", std::string("ECM\0\x01", 5) + std::string(4096, '\x03')), 2,
         form(setup::DumpForm::Ecm)},
        {"a ZIP archive", signature("Quellmark.zip", "PK\x03\x04" + std::string(4096, '\x04')), 2,
         form(setup::DumpForm::Zip)},
        {"a 7z archive", signature("Quellmark.7z", "7z\xBC\xAF\x27\x1C" + std::string(4096, '\x05')), 2,
         form(setup::DumpForm::SevenZip)},
        {"a RAR archive", signature("Quellmark.rar", std::string("Rar!\x1A\x07\x01\x00", 8) + std::string(4096, '\x06')),
         2, form(setup::DumpForm::Rar)},
        {"an empty file", signature("Quellmark.bin", ""), 2, form(setup::DumpForm::Empty)},
        {"a file that is no disc image", signature("Quellmark.bin", std::string(8192, 'x')), 2,
         form(setup::DumpForm::NotADiscImage)},
        {"a sheet with garbage lines",
         [](const fs::path& dumps) {
             writeBytes(dumps / L"Quellmark.bin", demoImage());
             writeBytes(dumps / L"Quellmark.cue", "FILE \"Quellmark.bin\" BINARY\r\n\x7F\x45LF garbage\x01\r\n");
             return dumps / L"Quellmark.cue";
         },
         2, error("The cue sheet cannot be read at line 2: ?ELF garbage?")},
        {"a sheet of 2048-byte sectors",
         [](const fs::path& dumps) {
             writeBytes(dumps / L"Quellmark.iso", isoImage());
             writeBytes(dumps / L"Quellmark.cue", "FILE \"Quellmark.iso\" BINARY\r\n  TRACK 01 MODE1/2048\r\n"
                                                  "    INDEX 01 00:00:00\r\n");
             return dumps / L"Quellmark.cue";
         },
         2,
         error("Track 1 of the cue sheet has MODE1/2048 sectors; the game needs raw 2352-byte sectors. Make a raw "
               ".bin/.cue dump of your disc.")},
        {"a sheet of converted audio tracks",
         [](const fs::path& dumps) {
             writeBytes(dumps / L"Track 1.bin", sectors(demoImage(), 0, 1800));
             writeBytes(dumps / L"Track 2.wav", std::string(4096, '\0'));
             writeBytes(dumps / L"Quellmark.cue", "FILE \"Track 1.bin\" BINARY\r\n  TRACK 01 MODE2/2352\r\n"
                                                  "    INDEX 01 00:00:00\r\nFILE \"Track 2.wav\" WAVE\r\n"
                                                  "  TRACK 02 AUDIO\r\n    INDEX 01 00:00:00\r\n");
             return dumps / L"Quellmark.cue";
         },
         2,
         error("The track file Track 2.wav is not a WAVE file of the disc's audio (16-bit stereo PCM at 44100 Hz); the "
               "game needs every track as the disc's own bytes. Make a raw .bin/.cue dump of your disc.")},
        // The player's commonest mistake: one track file of a split dump
        // opened, its sheet beside it. The sheet is the dump.
        {"the data track file chosen, its sheet beside it",
         [trackOne](const fs::path& dumps) {
             splitDump(dumps, oneAudioTrack, {0, 1598});
             return dumps / utf8ToWide(trackOne);
         },
         0, line(ready), "The cue sheet "},
        {"the audio track file chosen, its sheet beside it",
         [](const fs::path& dumps) {
             splitDump(dumps, twoAudioTracks, {0, 1500, 1800});
             return dumps / L"Quellmark (USA) (Track 3).bin";
         },
         0, line(ready), "The cue sheet "},
        {"the data track file alone",
         [](const fs::path& dumps) { return singleFile(dumps, L"Track 01.bin", sectors(demoImage(), 0, 1598)); }, 1,
         error("The file Track 01.bin is track 1 of 2 of the supported disc, and no .cue sheet beside it names it: "
               "put the dump's .cue sheet and all its track files in one folder, then select the sheet.")},
        {"the audio track file alone, beside a sheet that names other files",
         [](const fs::path& dumps) {
             writeBytes(dumps / L"Other.cue", cueSheet("Other.bin"));
             return singleFile(dumps, L"Track 02.bin", sectors(demoImage(), 1598, 450));
         },
         1,
         error("The file Track 02.bin is track 2 of 2 of the supported disc, and no .cue sheet beside it names it: "
               "put the dump's .cue sheet and all its track files in one folder, then select the sheet.")},
        {"an image cut short on a whole sector", cutBy(rawSectorSize), 1,
         error("The file Quellmark.bin is incomplete: it is shorter than the supported disc" + incomplete)},
        {"an image cut short mid-sector", cutBy(1000), 1,
         error("The file Quellmark.bin is incomplete: it is shorter than the supported disc" + incomplete)},
        // Cut inside the data track, past its program and SYSTEM.CNF: its
        // own file system says it is the first track, incomplete; nothing
        // tells a whole image cut there from the first track file cut short.
        {"an image cut short inside its data track", cutBy(1000 * rawSectorSize), 1, error(firstTrackAlone("Quellmark.bin"))},
        {"the data track file alone, cut by one sector",
         [](const fs::path& dumps) {
             return singleFile(dumps, L"Quellmark (USA) (Track 1).bin", sectors(demoImage(), 0, 1597));
         },
         1, error(firstTrackAlone("Quellmark (USA) (Track 1).bin"))},
        {"a split dump whose audio track file is short",
         [](const fs::path& dumps) {
             const fs::path sheet = splitDump(dumps, oneAudioTrack, {0, 1598});
             writeBytes(dumps / L"Quellmark (USA) (Track 2).bin", sectors(demoImage(), 1598, 100));
             return sheet;
         },
         1,
         error("The track file Quellmark (USA) (Track 2).bin is incomplete: it is shorter than that track of the "
               "supported disc" + incomplete)},
        {"a split dump whose data track file is short mid-sector",
         [trackOne](const fs::path& dumps) {
             const fs::path sheet = splitDump(dumps, oneAudioTrack, {0, 1598});
             writeBytes(dumps / utf8ToWide(trackOne), demoImage().substr(0, 1597 * rawSectorSize + 5));
             return sheet;
         },
         1,
         error("The track file Quellmark (USA) (Track 1).bin is incomplete: it is shorter than that track of the "
               "supported disc" + incomplete)},
        {"another release, same size",
         [otherRelease](const fs::path& dumps) { return singleFile(dumps, L"Quellmark.bin", otherRelease); }, 1,
         error("This is KQTR-04171, not KQTR-04170: another release, region or revision of the game. Select a dump of "
               "the Quellmark USA release KQTR-04170.")},
        {"another region with more sectors, split",
         [otherRegion](const fs::path& dumps) { return splitDump(dumps, oneAudioTrack, {0, 1000}, otherRegion); },
         1,
         error("This is KQTE-99999, not KQTR-04170: another release, region or revision of the game. Select a dump of "
               "the Quellmark USA release KQTR-04170.")},
        {"the supported release, damaged",
         [otherContent](const fs::path& dumps) { return singleFile(dumps, L"Quellmark.bin", otherContent); }, 1,
         error("This dump is of the supported release, but its content differs from the supported disc: it is damaged "
               "or modified. Dump your disc again (clean the disc; a slower read speed helps).")},
        {"the supported release, damaged, split",
         [otherContent](const fs::path& dumps) { return splitDump(dumps, oneAudioTrack, {0, 1598}, otherContent); },
         1,
         error("This dump is of the supported release, but its content differs from the supported disc: it is damaged "
               "or modified. Dump your disc again (clean the disc; a slower read speed helps).")},
        // The dumps of other Windows tools, whichever of their files is chosen.
        {"CloneCD, the control file chosen", dumpOf(cloneCdDump(), L"Quellmark.ccd"), 0, line(ready)},
        {"CloneCD, the image chosen", dumpOf(cloneCdDump(), L"Quellmark.img"), 0, line(ready), "The CloneCD control file "},
        {"CloneCD, the subchannel file chosen", dumpOf(cloneCdDump(), L"Quellmark.sub"), 0, line(ready),
         "The CloneCD control file "},
        {"Alcohol 120%, 2352-byte sectors", dumpOf(alcoholDump(2352), L"Quellmark.mds"), 0, line(ready)},
        {"Alcohol 120%, 2448-byte sectors with subchannel data", dumpOf(alcoholDump(2448), L"Quellmark.mds"), 0,
         line(ready)},
        {"Alcohol 120%, the image chosen", dumpOf(alcoholDump(2448), L"Quellmark.mdf"), 0, line(ready),
         "The Alcohol 120% descriptor "},
        {"Alcohol 120%, a descriptor naming its image",
         dumpOf({{L"Game.mds", alcoholDescriptor(demoDumpTracks(), 2048, 2352, "Quellmark (USA).mdf")},
                 {L"Quellmark (USA).mdf", demoImage()}},
                L"Game.mds"),
         0, line(ready)},
        {"Nero, NER5 footer and DAOX", dumpOf({{L"Quellmark.nrg", neroImage(demoImage(), demoDumpTracks())}}, L"Quellmark.nrg"),
         0, line(ready)},
        {"Nero, NERO footer and DAOI",
         dumpOf({{L"Quellmark.nrg", neroImage(demoImage(), demoDumpTracks(), false)}}, L"Quellmark.nrg"), 0, line(ready)},
        {"a sheet naming its tracks by another PC's absolute paths",
         splitDumpNaming("C:\\Users\\someone\\Dumps\\Quellmark (USA) (Track 1).bin",
                         "C:\\Users\\someone\\Dumps\\Quellmark (USA) (Track 2).bin"),
         0, line(ready)},
        {"a sheet naming its tracks by paths with forward slashes",
         splitDumpNaming("/home/someone/dumps/Quellmark (USA) (Track 1).bin", "dumps/Quellmark (USA) (Track 2).bin"), 0,
         line(ready)},
        {"a sheet whose audio track is a WAVE file",
         splitDumpNaming("Quellmark (USA) (Track 1).bin", "Quellmark (USA) (Track 2).wav", "WAVE",
                         waveFile(sectors(demoImage(), 1598, 450))),
         0, line(ready)},
        {"a WAVE track of another format",
         splitDumpNaming("Quellmark (USA) (Track 1).bin", "Quellmark (USA) (Track 2).wav", "WAVE",
                         waveFile(std::string(450 * 1176, '\x11'), 1, 22050)),
         2, error(rip("wav is a WAVE file of another format than the disc's audio (16-bit stereo PCM at 44100 Hz)"))},
        {"a FLAC track named as WAVE",
         splitDumpNaming("Quellmark (USA) (Track 1).bin", "Quellmark (USA) (Track 2).flac", "WAVE",
                         "fLaC" + std::string(4096, '\x22')),
         2, error(rip("flac is a FLAC audio file"))},
        {"an MP3 track",
         splitDumpNaming("Quellmark (USA) (Track 1).bin", "Quellmark (USA) (Track 2).mp3", "MP3",
                         "ID3" + std::string(4096, '\x33')),
         2, error(rip("mp3 is an MP3 audio file"))},
        {"an Alcohol 120% descriptor without its image",
         dumpOf({{L"Quellmark.mds", alcoholDescriptor(demoDumpTracks(), 2048, 2352)}}, L"Quellmark.mds"), 4,
         error("The Alcohol 120% dump Quellmark.mds needs its image file Quellmark.mdf, which is not beside it. Put "
               "Quellmark.mdf in the folder of Quellmark.mds, then select Quellmark.mds.")},
        {"an Alcohol 120% image of raw sectors alone, a raw image",
         dumpOf({{L"Quellmark.mdf", demoImage()}}, L"Quellmark.mdf"), 0, line(ready)},
        {"an Alcohol 120% image with subchannel data, without its descriptor",
         dumpOf({{L"Quellmark.mdf", alcoholImage(demoImage(), 2448)}}, L"Quellmark.mdf"), 4,
         error("The Alcohol 120% image Quellmark.mdf needs its descriptor Quellmark.mds, which is not beside it. Put "
               "Quellmark.mds in the folder of Quellmark.mdf, then select Quellmark.mds.")},
        {"a CloneCD control file without its image",
         dumpOf({{L"Quellmark.ccd", cloneCdControl(demoDumpTracks(), 2048)}}, L"Quellmark.ccd"), 4,
         error("The CloneCD dump Quellmark.ccd needs its image file Quellmark.img, which is not beside it. Put "
               "Quellmark.img in the folder of Quellmark.ccd, then select Quellmark.ccd.")},
        {"a Nero image of 2048-byte sectors",
         dumpOf({{L"Quellmark.nrg", neroImage(demoImage(), demoDumpTracks(), true, 2048)}}, L"Quellmark.nrg"), 2,
         error("This Nero dump stores its tracks in sectors of 2048 bytes; the game needs the disc's raw 2352-byte "
               "sectors. Make a raw .bin/.cue dump of your disc.")},
        {"a CloneCD image shorter than its control file says",
         dumpOf({{L"Quellmark.ccd", cloneCdControl(demoDumpTracks(), 2048)},
                 {L"Quellmark.img", demoImage().substr(0, 2040 * rawSectorSize)}},
                L"Quellmark.ccd"),
         1,
         error("The image file Quellmark.img does not match its CloneCD control file Quellmark.ccd: the copy is "
               "incomplete, or the two come from different dumps. Copy the dump again, or dump your disc again.")},
        {"an Alcohol 120% image shorter than its descriptor says",
         dumpOf({{L"Quellmark.mds", alcoholDescriptor(demoDumpTracks(), 2048, 2448)},
                 {L"Quellmark.mdf", alcoholImage(demoImage(), 2448).substr(0, 2000 * 2448)}},
                L"Quellmark.mds"),
         1,
         error("The image file Quellmark.mdf does not match its Alcohol 120% descriptor Quellmark.mds: the copy is "
               "incomplete, or the two come from different dumps. Copy the dump again, or dump your disc again.")},
        {"an Alcohol 120% descriptor whose offsets point past its end",
         dumpOf({{L"Quellmark.mds", pastTheEnd}, {L"Quellmark.mdf", alcoholImage(demoImage(), 2448)}}, L"Quellmark.mds"),
         2,
         error("The Alcohol 120% descriptor Quellmark.mds cannot be read: it is damaged or cut short. Copy the dump "
               "again, or dump your disc again.")},
        {"a Nero image whose footer points past its end", dumpOf({{L"Quellmark.nrg", neroPastTheEnd}}, L"Quellmark.nrg"), 2,
         error("The Nero image Quellmark.nrg cannot be read: it is damaged or cut short. Copy the dump again, or dump "
               "your disc again.")},
        {"a CloneCD control file placing a track past the disc's end",
         dumpOf({{L"Quellmark.ccd", cloneCdPastTheEnd}, {L"Quellmark.img", demoImage()}}, L"Quellmark.ccd"), 2,
         error("The CloneCD control file Quellmark.ccd cannot be read: it is damaged or cut short. Copy the dump "
               "again, or dump your disc again.")},
        {"a sheet whose two track files are missing",
         [](const fs::path& dumps) {
             const fs::path sheet = splitDump(dumps, oneAudioTrack, {0, 1598});
             fs::remove(dumps / L"Quellmark (USA) (Track 1).bin");
             fs::remove(dumps / L"Quellmark (USA) (Track 2).bin");
             return sheet;
         },
         4,
         error("The cue sheet names track files that are missing: Quellmark (USA) (Track 1).bin, Quellmark (USA) "
               "(Track 2).bin. Keep the .cue file in the folder with its track files.")},
        // What the diagnosis says reads the same sectors, whatever held them.
        {"CloneCD, one track short", dumpOf(cloneCdDump(shortAudioTrack()), L"Quellmark.ccd"), 1,
         error(shortTrackIn("Quellmark.img"))},
        {"CloneCD, another release", dumpOf(cloneCdDump(otherRelease), L"Quellmark.img"), 1, error(anotherRelease)},
        {"Alcohol 120%, one track short", dumpOf(alcoholDump(2448, shortAudioTrack()), L"Quellmark.mds"), 1,
         error(shortTrackIn("Quellmark.mdf"))},
        {"Alcohol 120%, another release", dumpOf(alcoholDump(2448, otherRelease), L"Quellmark.mds"), 1,
         error(anotherRelease)},
    };
}

// Checks the lines of a run: progress lines and the notes of what it found,
// and on failure one ERROR line last; percents never go back.
void expectProtocol(const ImportRun& run) {
    EXPECT_TRUE(run.everyLineEndsInCrLf);
    int last = -1;
    for (size_t i = 0; i < run.lines.size(); ++i) {
        const std::string& line = run.lines[i];
        if (line.starts_with("ERROR ")) {
            EXPECT_EQ(i + 1, run.lines.size()) << "an error line that is not the last";
            continue;
        }
        if (!line.starts_with("PROGRESS ")) continue;
        const int percent = std::stoi(line.substr(9));
        EXPECT_GE(percent, last) << line;
        last = percent;
    }
}

TEST(DiscImportTest, ImportsWhatItCanAndExplainsTheRestLeavingAGoodImageAlone) {
    for (const ImportCase& c : importCases()) {
        SCOPED_TRACE(c.name);
        // Into a fresh installation, whose disc folder does not exist yet...
        {
            TestFolder folder;
            const fs::path installation = folder / installationName;
            fs::create_directories(installation);
            const ImportRun run = importInto(c.write(folder / L"dumps"), installation);
            EXPECT_EQ(run.exitCode, c.exitCode);
            EXPECT_EQ(lastLine(run), c.lastLine());
            expectProtocol(run);
            if (!c.note.empty()) {
                EXPECT_TRUE(std::any_of(run.lines.begin(), run.lines.end(),
                                        [&](const std::string& line) { return line.starts_with(c.note); }))
                    << "no line begins \"" << c.note << "\"";
            }
            if (c.exitCode == 0) {
                // Missing, it fails this case and leaves the next ones to run.
                EXPECT_TRUE(fs::exists(discImagePath(installation)) &&
                            readFileBytes(discImagePath(installation)) == demoImage());
                EXPECT_EQ(leftovers(installation), std::vector<std::string>{});
            } else {
                EXPECT_FALSE(fs::exists(discImagePath(installation).parent_path())) << "a failed import left the disc folder";
            }
        }
        // ...and into one that holds a good image already.
        TestFolder folder;
        const fs::path installation = folder / installationName;
        writeBytes(discImagePath(installation), demoImage());
        const std::string sheetInPlace = "REM the sheet in place\r\n" + cueSheet("Quellmark.bin");
        writeBytes(cueSheetPath(installation), sheetInPlace);
        const ImportRun run = importInto(c.write(folder / L"dumps"), installation);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_EQ(lastLine(run), c.lastLine());
        EXPECT_TRUE(readFileBytes(discImagePath(installation)) == demoImage());
        EXPECT_EQ(readFileBytes(cueSheetPath(installation)) == sheetInPlace, c.exitCode != 0);
        EXPECT_EQ(leftovers(installation), std::vector<std::string>{});
    }
}

// The sheet placed beside the image is the supported disc's own track layout
// (the demo disc: a data track, then an audio track with a two-second pregap
// in its last 450 sectors), whatever the dump's sheet said: a lone image or
// a sheet that merged or split the tracks elsewhere loses no track.
TEST(DiscImportTest, TheSheetIsTheDiscsOwnLayoutWhateverTheDumpsSheetSaid) {
    const std::string layout =
        "FILE \"Quellmark.bin\" BINARY\r\n  TRACK 01 MODE2/2352\r\n    INDEX 01 00:00:00\r\n  TRACK 02 AUDIO\r\n"
        "    INDEX 00 00:21:23\r\n    INDEX 01 00:23:23\r\n";
    const std::vector<std::pair<const char*, DumpWriter>> dumpWriters{
        {"a lone .bin", [](const fs::path& dumps) { return singleFile(dumps, L"Quellmark.bin", demoImage()); }},
        {"a one-track sheet", imageWithSheetNaming("Quellmark (USA).bin")},
        {"two tracks split elsewhere", [](const fs::path& dumps) { return splitDump(dumps, oneAudioTrack, {0, 1800}); }},
        {"three tracks", [](const fs::path& dumps) { return splitDump(dumps, twoAudioTracks, {0, 1500, 1800}); }},
    };
    for (const auto& [name, write] : dumpWriters) {
        SCOPED_TRACE(name);
        TestFolder folder;
        const fs::path installation = folder / installationName;
        fs::create_directories(installation);
        ASSERT_EQ(importInto(write(folder / L"dumps"), installation).exitCode, 0u);
        EXPECT_EQ(readFileBytes(cueSheetPath(installation)), layout);
    }
}

// A sheet that lists only some of the disc's tracks explains that tracks are
// missing, not that the dump is another release.
TEST(DiscImportTest, ASheetWithoutTheAudioTrackSaysThatTracksAreMissing) {
    TestFolder folder;
    const fs::path installation = folder / installationName;
    fs::create_directories(installation);
    const fs::path dumps = folder / L"dumps";
    writeBytes(dumps / L"Track 1.bin", sectors(demoImage(), 0, 1598));
    writeBytes(dumps / L"Quellmark.cue", splitCueSheet({{"Track 1.bin", "MODE2/2352"}}));
    const ImportRun run = importInto(dumps / L"Quellmark.cue", installation);
    EXPECT_EQ(run.exitCode, 1u);
    EXPECT_EQ(lastLine(run), "ERROR " + setup::missingTracksMessage(1, 2));
}

// The player reads what the file is and what to do; the figures behind it
// (each file against each track of the disc, the data track against its own
// file system, the boot program) go to the installer's details list and to
// the log, as the lines before the error.
TEST(DiscImportTest, ARefusalsFiguresGoToTheDetailsAndTheLog) {
    TestFolder folder;
    const fs::path installation = folder / installationName;
    fs::create_directories(installation);
    const fs::path dumps = folder / L"dumps";
    const fs::path sheet = splitDump(dumps, oneAudioTrack, {0, 1598});
    const std::string trackOne = sectors(demoImage(), 0, 1598);
    const std::string shortTrackTwo = sectors(demoImage(), 1598, 100);
    writeBytes(dumps / L"Quellmark (USA) (Track 2).bin", shortTrackTwo);
    const ImportRun run = importInto(sheet, installation);
    ASSERT_EQ(run.exitCode, 1u);

    const setup::DiscIdentity& disc = setup::supportedDisc();
    const std::vector<std::string> details{
        "Track file Quellmark (USA) (Track 1).bin: 3758496 bytes (1598 sectors), SHA-256 " + sha256Hex(trackOne),
        "Track file Quellmark (USA) (Track 2).bin: 235200 bytes (100 sectors), SHA-256 " + sha256Hex(shortTrackTwo),
        "All track files together: 3993696 bytes (1698 sectors), SHA-256 " + sha256Hex(trackOne + shortTrackTwo),
        "The supported disc: 4816896 bytes (2048 sectors), SHA-256 " + disc.sha256,
        "Track 1 of the supported disc: 3758496 bytes (1598 sectors), SHA-256 " + disc.trackSha256[0] +
            "; Quellmark (USA) (Track 1).bin is this track",
        "Track 2 of the supported disc: 1058400 bytes (450 sectors), SHA-256 " + disc.trackSha256[1],
        "The dump's first track: 1598 sectors; its file system's volume: 1598 sectors",
        "Boot program: KQTR_041.70; the supported disc's: KQTR_041.70",
    };
    std::vector<std::string> notes;
    for (const std::string& line : run.lines) {
        if (!line.starts_with("PROGRESS ") && !line.starts_with("ERROR ") && !line.empty()) notes.push_back(line);
    }
    EXPECT_EQ(notes, details);
    EXPECT_EQ(lastLine(run).find("SHA-256"), std::string::npos);
    std::string output;
    for (const std::string& line : run.lines) {
        if (!line.empty()) output += line + "\r\n";
    }
    EXPECT_EQ(readFileBytes(installation / setup::importLogName), output);
}

TEST(DiscImportTest, RefusesACommandLineItDoesNotKnow) {
    TestFolder folder;
    const std::string usage =
        "ERROR The command line is not recognised. Use: QuellmarkDiscImport.exe <dump file> <installation folder>";
    for (const auto& arguments : std::vector<std::vector<std::wstring>>{
             {}, {L"a.cue"}, {L"a.cue", L"C:\\Games", L"extra"}, {L"", folder.path().wstring()},
             {L"--check-folder", folder.path().wstring(), L"kit\\a.txt", L"extra"}}) {
        const ImportRun run = runImport(arguments);
        EXPECT_EQ(run.exitCode, 3u);
        EXPECT_EQ(run.lines, std::vector<std::string>{usage});
    }
}

// The installer reads the lines as UTF-16: the same lines, naming the
// player's folders and files whatever their letters.
TEST(DiscImportTest, Utf16OutputGivesTheSameLines) {
    TestFolder folder;
    const fs::path installation = folder / installationName;
    fs::create_directories(installation);
    const std::wstring missingDump = (folder / L"Dumps \u00e9\u65e5" / L"Quellmark.cue").wstring();
    for (const auto& arguments : std::vector<std::vector<std::wstring>>{
             {missingDump, installation.wstring()},
             {L"--check-folder", installation.wstring(), L"kit\\" + std::wstring(300, L'f')},
             {L"--check-folder"}}) {
        const ImportRun plain = runImport(arguments);
        ArgumentList all{importExe, L"--utf16"};
        all.insert(all.end(), arguments.begin(), arguments.end());
        const ProcessResult result = runCaptured(all, {}, L"", 120000);
        EXPECT_EQ(result.exitCode, plain.exitCode);
        ASSERT_EQ(result.output.size() % 2, 0u);
        std::wstring text(result.output.size() / 2, L'\0');
        std::memcpy(text.data(), result.output.data(), result.output.size());
        std::string expected;
        for (const std::string& line : plain.lines) {
            if (!line.empty()) expected += line + "\r\n";
        }
        EXPECT_EQ(wideToUtf8(text), expected);
        EXPECT_NE(expected.find("ERROR "), std::string::npos);
    }
    EXPECT_NE(readFileBytes(installation / setup::importLogName).find(pathToUtf8(missingDump)),
              std::string::npos)
        << "the log stays UTF-8";
}

// The installer's folder page names the deepest path it and the build write
// below the folder; a folder too deep for it is refused with the limit.
TEST(DiscImportTest, TheFolderCheckRefusesAFolderTooDeepForTheDeepestPath) {
    TestFolder folder;
    const fs::path chosen = folder / L"Games" / L"Quellmark Vantorel";
    const std::size_t room = 259 - chosen.native().size() - 1;
    const std::wstring fits = L"kit\\" + std::wstring(room - 4, L'f');
    ImportRun run = runImport({L"--check-folder", chosen.wstring(), fits});
    EXPECT_EQ(run.exitCode, 0u) << lastLine(run);
    EXPECT_FALSE(fs::exists(folder / L"Games"));

    run = runImport({L"--check-folder", chosen.wstring(), fits + L"f"});
    EXPECT_EQ(run.exitCode, 4u);
    EXPECT_EQ(lastLine(run), "ERROR The folder " + pathToUtf8(chosen) +
                                 " is too deep: files below it would have paths of 260 characters, and the build's "
                                 "compilers and tools allow 259, whether long paths are turned on in Windows or not. "
                                 "Choose a shorter folder, such as C:\\Games\\Quellmark Vantorel.");
    EXPECT_FALSE(fs::exists(folder / L"Games"));
}

TEST(DiscImportTest, FailsWithTheReasonWhenTheInstallationCannotTakeTheImage) {
    TestFolder folder;
    const fs::path dump = singleFile(folder / L"dumps", L"Quellmark.bin", demoImage());
    const fs::path missing = folder / L"not installed";
    ImportRun run = importInto(dump, missing);
    EXPECT_EQ(run.exitCode, 4u);
    EXPECT_EQ(lastLine(run), "ERROR The installation folder does not exist: " + pathToUtf8(missing) + ".");

    const fs::path installation = folder / installationName;
    writeBytes(installation / L"disc", "a file where the disc folder belongs");
    run = importInto(dump, installation);
    EXPECT_EQ(run.exitCode, 4u);
    EXPECT_EQ(lastLine(run), "ERROR Cannot write to the disc folder " + pathToUtf8(installation / L"disc") +
                                 ". Check that the installation folder is writable.");

    run = importInto(folder / L"dumps" / L"gone.cue", folder.path());
    EXPECT_EQ(run.exitCode, 4u);
    EXPECT_EQ(lastLine(run), "ERROR The selected file does not exist: " + pathToUtf8(folder / L"dumps" / L"gone.cue") + ".");
}

// Another program (not this installation's launcher: a scanner, a sync tool)
// holding the image in place open without delete sharing. Let go within the
// bound (a scan of a large file), it is waited for, beside a scanner that
// holds each new file for a moment too; held for good, the verified copy
// cannot replace it, and the import says so and leaves both files as they were.
TEST(DiscImportTest, AnImageHeldOpenIsWaitedForAndNamedWhenItStaysHeld) {
    for (const bool letGo : {true, false}) {
        SCOPED_TRACE(letGo ? "let go after 2 s" : "held for good");
        TestFolder folder;
        const fs::path installation = folder / installationName;
        writeBytes(discImagePath(installation), demoImage());
        writeBytes(cueSheetPath(installation), cueSheet("Quellmark.bin"));
        const fs::path dump = splitDump(folder / L"dumps", oneAudioTrack, {0, 1800});
        ImportRun run;
        {
            ScannerBeside scanner(scannerExe, L"hold", installation, 150);
            UniqueHandle reader(CreateFileW(discImagePath(installation).c_str(), GENERIC_READ, FILE_SHARE_READ,
                                            nullptr, OPEN_EXISTING, 0, nullptr));
            ASSERT_TRUE(reader);
            std::thread lettingGo([&] {
                if (!letGo) return;
                Sleep(2000);
                reader.reset();
            });
            run = importInto(dump, installation);
            lettingGo.join();
        }
        EXPECT_TRUE(readFileBytes(discImagePath(installation)) == demoImage());
        EXPECT_EQ(leftovers(installation), std::vector<std::string>{});
        if (letGo) {
            EXPECT_EQ(run.exitCode, 0u) << lastLine(run);
            continue;
        }
        EXPECT_EQ(run.exitCode, 4u);
        EXPECT_EQ(lastLine(run), "ERROR Cannot place the disc image: " + pathToUtf8(discImagePath(installation)) +
                                     " is held by another program. A virus scan, the search indexer or a sync or "
                                     "backup program may still be reading it: wait until it is done, then try again.");
        EXPECT_EQ(readFileBytes(cueSheetPath(installation)), cueSheet("Quellmark.bin"));
    }
}

// A second import on the same installation, started while the first one
// runs, fails at once; the first one goes on undisturbed.
TEST(DiscImportTest, ASecondImportWhileOneRunsFailsAtOnce) {
    TestFolder folder;
    const fs::path installation = folder / installationName;
    writeBytes(discImagePath(installation), demoImage());
    // A large dump of another disc keeps the first import hashing for a while;
    // sparse, so that it costs no disk.
    const fs::path large = folder / L"dumps" / L"Large.bin";
    writeBytes(large, sectors(demoImage(), 0, 1));
    {
        UniqueHandle file(CreateFileW(large.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(file);
        LARGE_INTEGER size{};
        size.QuadPart = 400ll * 1024 * 1024;
        ASSERT_TRUE(SetFilePointerEx(file.get(), size, nullptr, FILE_BEGIN) && SetEndOfFile(file.get()));
    }
    std::atomic<bool> hashing{false};
    std::atomic<bool> firstEnded{false};
    ProcessResult first;
    std::thread firstImport([&] {
        first = runCaptured({importExe, large.wstring(), installation.wstring()}, {}, L"", 600000,
                            [&](const std::string& piece) {
                                if (piece.find("Checking your dump") != std::string::npos) hashing = true;
                            });
        firstEnded = true;
    });
    const ULONGLONG deadline = GetTickCount64() + 60000;
    while (!hashing && !firstEnded && GetTickCount64() < deadline) Sleep(10);
    const ImportRun second = importInto(singleFile(folder / L"dumps", L"Quellmark.bin", demoImage()), installation);
    const bool firstStillRan = !firstEnded;
    firstImport.join();
    ASSERT_TRUE(hashing.load());
    ASSERT_TRUE(firstStillRan) << "the first import ended before the second one started";
    EXPECT_EQ(second.exitCode, 4u);
    EXPECT_EQ(second.lines, std::vector<std::string>({"PROGRESS 0 Reading your dump",
                                                      "ERROR Another disc import into this installation is running. "
                                                      "Wait for it to finish, then try again."}));
    EXPECT_EQ(first.exitCode, 1u);
    EXPECT_NE(first.output.find("ERROR This dump is not the supported disc, and no game program on it tells which "
                                "disc it is."),
              std::string::npos);
    EXPECT_TRUE(readFileBytes(discImagePath(installation)) == demoImage());
    EXPECT_EQ(leftovers(installation), std::vector<std::string>{});
}

// Killed from outside during the copy, the way a crash or the task manager
// ends it: the image in place stays as it was, and the copy it left is
// removed by the next import, which then places its image.
TEST(DiscImportTest, AnImportKilledDuringTheCopyLosesNothing) {
    TestFolder folder;
    const fs::path installation = folder / installationName;
    const std::string sheetInPlace = "REM the sheet in place\r\n" + cueSheet("Quellmark.bin");
    writeBytes(discImagePath(installation), demoImage());
    writeBytes(cueSheetPath(installation), sheetInPlace);
    const fs::path dump = splitDump(folder / L"dumps", twoAudioTracks, {0, 1500, 1800});
    const fs::path copy = setup::temporaryImagePath(installation);
    // The copy takes a few milliseconds here: the kill is tried until one
    // lands while the copy exists.
    bool killedDuringCopy = false;
    for (int attempt = 0; attempt < 40 && !killedDuringCopy; ++attempt) {
        const ArgumentList arguments{importExe, dump.wstring(), installation.wstring()};
        UniqueHandle input = openNullDevice(GENERIC_READ);
        UniqueHandle output = openNullDevice(GENERIC_WRITE);
        const PROCESS_INFORMATION info = createProcessWithHandles(
            importExe, buildCommandLine(arguments), CREATE_NO_WINDOW, L"", L"", {input.get(), output.get(), output.get(), true});
        UniqueHandle thread(info.hThread);
        UniqueHandle import(info.hProcess);
        while (GetFileAttributesW(copy.c_str()) == INVALID_FILE_ATTRIBUTES &&
               WaitForSingleObject(import.get(), 0) == WAIT_TIMEOUT) {
        }
        const bool running = TerminateProcess(import.get(), 99) != 0;
        ASSERT_EQ(WaitForSingleObject(import.get(), 10000), WAIT_OBJECT_0);
        DWORD exitCode = 0;
        GetExitCodeProcess(import.get(), &exitCode);
        killedDuringCopy = running && exitCode == 99 && fs::exists(copy);
        // Killed or not, the image and sheet in place are untouched.
        ASSERT_TRUE(readFileBytes(discImagePath(installation)) == demoImage());
        ASSERT_EQ(readFileBytes(cueSheetPath(installation)), sheetInPlace);
    }
    ASSERT_TRUE(killedDuringCopy);
    EXPECT_LT(fs::file_size(copy), demoImage().size() + 1);

    const ImportRun next = importInto(dump, installation);
    EXPECT_EQ(next.exitCode, 0u);
    EXPECT_EQ(lastLine(next), "PROGRESS 100 Your disc image is ready");
    EXPECT_TRUE(readFileBytes(discImagePath(installation)) == demoImage());
    EXPECT_EQ(leftovers(installation), std::vector<std::string>{});
}

}  // namespace
}  // namespace quellmark::testing
