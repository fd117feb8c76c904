// Writes the seed corpora of the fuzz targets with the test kit's own
// writers (raw disc, ISO 9660, PS-X EXE, key layout, game configuration,
// JSON, cue sheets) and the launcher's settings writer, so the fuzzer starts from the
// files the programs really meet:
//
//   build-fuzz/tests/fuzz/fuzz_write_seeds tests/fuzz/corpus [<kit recipe.json>]
//
// The recipe seed comes from a kit written by the Windows build's make_kit
// (wine build/standins/make_kit.exe <folder> leaves <folder>/kit/recipe.json);
// without the argument the committed one stays.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "common/files.h"
#include "common/json.h"
#include "common/text.h"
#include "launcher/settings/settings_catalogue.h"
#include "launcher/settings/settings_files.h"
#include "tests/support/cue_sheet.h"
#include "tests/support/demo_disc.h"
#include "tests/support/dump_forms.h"
#include "tests/support/iso9660_writer.h"
#include "tests/support/json_build.h"
#include "tests/support/kit_files.h"
#include "tests/support/psx_exe_writer.h"
#include "tests/support/raw_disc.h"

using namespace quellmark;
using namespace quellmark::testing;

namespace {

constexpr uint32_t load = 0x80010000;

// A short program with a call of every kind the scan tells apart.
std::string smallProgram() {
    PsxProgram program;
    program.entry = load + 0x10;
    program.load = load;
    program.text.assign(0x100, '\0');
    for (uint32_t at = 0; at < 0x100; at += 4) putWord(program.text, at, 0x27BD0000u | at);  // addiu sp, sp, at
    putWord(program.text, 0x20, jalWord(load + 0x80));      // inside the text
    putWord(program.text, 0x24, jalWord(load));             // the first word
    putWord(program.text, 0x28, jalWord(load - 4));         // below the text
    putWord(program.text, 0x2C, jalWord(load + 0x100));     // just past it
    putWord(program.text, 0x30, jalWord(program.entry));    // the entry point
    putWord(program.text, 0xFC, jalWord(load + 0xFC));      // the last word
    return writePsxExe(program);
}

// A program whose addresses wrap at 4 GiB, with a text that ends mid-word.
std::string wrappingProgram() {
    PsxProgram program;
    program.entry = 0xFFFFFF03;
    program.load = 0xFFFFFF00;
    program.text.assign(0x102, '\0');
    putWord(program.text, 0x00, jalWord(0xFFFFFF40));
    putWord(program.text, 0x10, jalWord(0x00000010));
    return writePsxExe(program);
}

// The image from raw sector 16 on, as the disc target reads it.
std::string imageFromDescriptor(const IsoVolume& volume) {
    return rawImage(volume.blocks).substr(16 * rawSectorSize);
}

std::string systemCnf() { return "BOOT = cdrom:\\" + demoProgramIdentifier + "\r\nTCB = 4\r\nEVENT = 10\r\n"; }

std::vector<std::pair<std::string, std::string>> discSeeds() {
    const std::string program = smallProgram();
    // The program's record opens the second block of a two-block root directory.
    const IsoVolume twoBlockRoot = buildIsoVolume(
        "QUELLMARK", {{"SYSTEM.CNF;1", systemCnf()}, {demoProgramIdentifier, program, false, true}});
    // Recorded in lower case, a size that is no multiple of 2048.
    const IsoVolume lowerCaseName =
        buildIsoVolume("QUELLMARK", {{asciiLower(demoProgramIdentifier), program.substr(0, 2048 + 0x80)}});
    return {{"program-in-second-root-block", imageFromDescriptor(twoBlockRoot)},
            {"lower-case-identifier", imageFromDescriptor(lowerCaseName)}};
}

std::vector<std::pair<std::string, std::string>> programSeeds() {
    // The demo program cut short: its header promises more text than there is.
    return {{"small", smallProgram()},
            {"wrapping-addresses", wrappingProgram()},
            {"demo-cut-short", demoProgram().substr(0, 2048 + 0x400)}};
}

std::string peImage() {
    std::string image(0x200, '\0');
    image.replace(0, 2, "MZ");
    putWord(image, 60, 0x80);
    image.replace(0x80, 4, std::string("PE\0\0", 4));
    putWord(image, 0x80 + 8, 0x5F3A1C00);    // COFF time stamp
    image[0x80 + 24] = 0x0B;                 // optional header magic 0x20B, PE32+
    image[0x80 + 25] = 0x02;
    putWord(image, 0x80 + 88, 0x0001D2F4);   // checksum
    return image;
}

std::vector<std::pair<std::string, std::string>> jsonSeeds() {
    const JsonValue escapes = jsonObject({
        {"text", jsonText("tab\tquote\" backslash\\ slash/ \x01 caf\xC3\xA9")},
        {"numbers", jsonArray({jsonInteger(9007199254740993), jsonInteger(-12), jsonInteger(0)})},
        {"duplicate", jsonInteger(1)},
        {"duplicate", jsonInteger(2)},
        {"nested", jsonArray({jsonArray({jsonObject({{"empty", jsonArray({})}, {"none", jsonObject({})}})})})},
    });
    // What writeJson cannot produce but the reader takes: escapes of every kind, literals, raw numbers.
    const std::string lenient =
        "{\"u\": \"\\ud83d\\ude00 \\ud83d \\u00e9 \\b\\f\\n\\r\\t\\x\", \"n\": [1.5e-3, -0, 12.9, 1-2], "
        "\"l\": [true, false, null]}\r\n";
    return {{"escapes", prettyJson(escapes)}, {"lenient", lenient}};
}

std::vector<std::pair<std::string, std::string>> lineFileSeeds(const std::filesystem::path& scratch) {
    launcher::SettingsCatalogue catalogue;
    launcher::buildSettingsCatalogue(catalogue);
    launcher::saveAllSettings(catalogue, scratch);
    std::string crlfLayout;
    for (const char c : defaultKeyLayout()) crlfLayout += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return {{"keybinds", defaultKeyLayout()},
            {"keybinds-bom-crlf", "\xEF\xBB\xBF" + crlfLayout},
            {"game-toml", gameToml(4)},
            {"launcher-ini", readFileBytes(launcher::launcherSettingsPath(scratch))},
            {"settings-toml", readFileBytes(scratch / "settings.toml")},
            {"state-toml", readFileBytes(scratch / "mods" / "state.toml")}};
}

std::vector<std::pair<std::string, std::string>> buildOutputSeeds() {
    // The first byte picks the size of the pieces the output arrives in.
    const std::string run =
        "PROGRESS 1 Verifying your disc image\r\nPROGRESS 9 Verifying your disc image\r\n"
        "PROGRESS 10 Reading the game program from your disc\r\n  some tool output\r\n"
        "PROGRESS 13 Translating the game program to C\r\n";
    return {{"progress", "\x07" + run + "PROGRESS 100 Done\r\n"},
            {"error", "\x01" + run + "ERROR The disc image is truncated.\r\n"},
            {"odd-numbers", std::string("\x30") + "PROGRESS -7 a\nPROGRESS 99999999999 b\nPROGRESS x\nERROR \nPROGRESS\n"}};
}

std::vector<std::pair<std::string, std::string>> base64Seeds() {
    std::string page(256, '\0');
    for (size_t i = 0; i < page.size(); ++i) page[i] = static_cast<char>(i);
    return {{"all-bytes", page}, {"base64-text", "QUJD\r\nREVG=\n==R0g"}};
}

// The first byte gives each file a few spare sectors in the fuzz target.
std::vector<std::pair<std::string, std::string>> cueSheetSeeds() {
    const std::string oneImage = cueSheet("Quellmark (USA).bin");
    const std::string split = splitCueSheet({{"Quellmark (USA) (Track 1).bin", "MODE2/2352"},
                                             {"Quellmark (USA) (Track 2).bin", "AUDIO", 150, 150},
                                             {"Quellmark (USA) (Track 3).bin", "AUDIO", 150}});
    const std::string oneFileManyTracks =
        "\xEF\xBB\xBFREM GENRE Game\nCATALOG 0000000000000\nFILE Quellmark game.bin BINARY\n TRACK 01 MODE2/2352\n"
        "  INDEX 01 00:00:00\n track 02 audio\n  flags dcp\n  INDEX 00 10:00:00\n  INDEX 01 10:02:00\n"
        "  POSTGAP 00:02:00\r; comment\r// comment\r# comment\r";
    return {{"one-image", "\x01" + oneImage}, {"split-tracks", "\x02" + split}, {"one-file-many-tracks", "\x00" + oneFileManyTracks}};
}

// A small disc of two tracks, as each tool's descriptor describes it; the
// leading bytes give the data file's size as each target reads it.
std::string bigEndian(uint64_t value, unsigned width) {
    std::string bytes;
    for (unsigned i = width; i > 0; --i) bytes += static_cast<char>(value >> (8 * (i - 1)) & 0xFF);
    return bytes;
}

const std::vector<DumpTrack> smallDiscTracks{{"MODE2/2352", 0, 0}, {"AUDIO", 20, 25}};
constexpr uint32_t smallDiscSectors = 30;

std::vector<std::pair<std::string, std::string>> cloneCdSeeds() {
    return {{"two-tracks", bigEndian(smallDiscSectors, 4) + cloneCdControl(smallDiscTracks, smallDiscSectors)},
            {"one-track", bigEndian(16, 4) + cloneCdControl({{"MODE1/2352", 0, 0}}, 16)}};
}

std::vector<std::pair<std::string, std::string>> alcoholSeeds() {
    std::vector<std::pair<std::string, std::string>> seeds;
    for (const uint16_t sectorBytes : {uint16_t{2352}, uint16_t{2448}}) {
        seeds.push_back({"sectors-" + std::to_string(sectorBytes),
                         bigEndian(uint64_t{smallDiscSectors} * sectorBytes, 8) +
                             alcoholDescriptor(smallDiscTracks, smallDiscSectors, sectorBytes, "Game (USA).mdf")});
    }
    return seeds;
}

std::vector<std::pair<std::string, std::string>> neroSeeds() {
    const std::string image(size_t{smallDiscSectors} * rawSectorSize, '\x01');
    std::vector<std::pair<std::string, std::string>> seeds;
    for (const bool version2 : {true, false}) {
        const std::string nrg = neroImage(image, smallDiscTracks, version2);
        // Only the chunk list and the footer: the sectors before them are counted, not given.
        const size_t sectorsEnd = image.size() + 150 * rawSectorSize;
        seeds.push_back({version2 ? "ner5-daox" : "nero-daoi", bigEndian(sectorsEnd, 5) + nrg.substr(sectorsEnd)});
    }
    return seeds;
}

std::vector<std::pair<std::string, std::string>> waveSeeds() {
    return {{"cd-audio", bigEndian(0, 4) + waveFile(std::string(2352, '\x02'))},
            {"mono", bigEndian(1000, 4) + waveFile(std::string(64, '\x03'), 1, 22050)},
            {"flac", bigEndian(0, 4) + "fLaC" + std::string(60, '\x04')}};
}

void writeCorpus(const std::filesystem::path& corpus, const std::string& target,
                 const std::vector<std::pair<std::string, std::string>>& seeds) {
    for (const auto& [name, bytes] : seeds) writeFileAtomic(corpus / target / name, bytes);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: fuzz_write_seeds <corpus folder> [<kit recipe.json>]\n");
        return 2;
    }
    try {
        const std::filesystem::path corpus = argv[1];
        const std::filesystem::path scratch = std::filesystem::temp_directory_path() / "quellmark-fuzz-seeds";
        std::filesystem::remove_all(scratch);
        writeCorpus(corpus, "iso9660", discSeeds());
        writeCorpus(corpus, "function_list", programSeeds());
        writeCorpus(corpus, "exe_headers", {{"pe-image", peImage()}, {"psx-exe", smallProgram()}});
        writeCorpus(corpus, "json", jsonSeeds());
        writeCorpus(corpus, "line_files", lineFileSeeds(scratch));
        writeCorpus(corpus, "build_lines", buildOutputSeeds());
        writeCorpus(corpus, "base64_crc32", base64Seeds());
        writeCorpus(corpus, "cue_sheet", cueSheetSeeds());
        writeCorpus(corpus, "clonecd_control", cloneCdSeeds());
        writeCorpus(corpus, "alcohol_descriptor", alcoholSeeds());
        writeCorpus(corpus, "nero_image", neroSeeds());
        writeCorpus(corpus, "wave_audio", waveSeeds());
        if (argc == 3) {
            const std::string recipe = readFileBytes(argv[2]);
            parseJsonDocument(recipe);
            writeCorpus(corpus, "json", {{"kit-recipe", recipe}});
        }
        std::filesystem::remove_all(scratch);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "fuzz_write_seeds: %s\n", error.what());
        return 1;
    }
    return 0;
}
