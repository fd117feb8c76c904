// The disc import of about 700 MB, against sha256File of the same image
// alone, in one run, for two dumps of one disc (a data track and two audio
// tracks): split into a .cue sheet and one file per track, and as a CloneCD
// dump (.ccd, .img, .sub). The import reads each byte once and hashes it
// while it is copied, so it should cost little more than hashing the image
// (goal: at most 1.2 x, for each).
//
//   disc_import_bench.exe <scratch folder> [megabytes] [repetitions]
//
// The import runs in this process with the identity of the generated image
// (the program takes the supported disc's, which a generated dump cannot
// match); it is the same code QuellmarkDiscImport.exe runs. Imports and
// reference hashes alternate; medians are compared.
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_result.h"
#include "common/installation_layout.h"
#include "common/sha256.h"
#include "common/text.h"
#include "setup/disc_import.h"
#include "tests/support/cue_sheet.h"
#include "tests/support/dump_forms.h"
#include "tests/support/raw_disc.h"

namespace {

namespace fs = std::filesystem;
using namespace quellmark;
using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Writes the track files (pseudo-random bytes after a raw first sector, so
// nothing compresses or repeats) and their sheet; returns the sheet and the
// identity of the image they make together.
uint64_t trackCounts(uint64_t sectors, size_t track) {
    const uint64_t counts[] = {sectors * 6 / 10, sectors * 3 / 10, sectors - sectors * 6 / 10 - sectors * 3 / 10};
    return counts[track];
}

fs::path writeSplitDump(const fs::path& folder, uint64_t sectors, setup::DiscIdentity& identity) {
    fs::create_directories(folder);
    const std::vector<testing::SplitTrack> tracks{{"Bench (Track 1).bin", "MODE2/2352"},
                                                  {"Bench (Track 2).bin", "AUDIO", 150},
                                                  {"Bench (Track 3).bin", "AUDIO", 150}};
    const uint64_t counts[] = {trackCounts(sectors, 0), trackCounts(sectors, 1), trackCounts(sectors, 2)};
    Sha256Stream sha;
    uint32_t state = 0x2545F491u;
    std::string chunk(testing::rawSectorSize * 1024, '\0');
    for (size_t i = 0; i < tracks.size(); ++i) {
        std::ofstream out(folder / tracks[i].fileName, std::ios::binary | std::ios::trunc);
        for (uint64_t done = 0; done < counts[i];) {
            const uint64_t now = std::min<uint64_t>(counts[i] - done, 1024);
            for (size_t at = 0; at + 4 <= chunk.size(); at += 4) {
                state ^= state << 13;
                state ^= state >> 17;
                state ^= state << 5;
                std::memcpy(chunk.data() + at, &state, 4);
            }
            if (i == 0 && done == 0) chunk.replace(0, testing::rawSectorSize, testing::rawSector(0, ""));
            const size_t bytes = static_cast<size_t>(now * testing::rawSectorSize);
            out.write(chunk.data(), static_cast<std::streamsize>(bytes));
            sha.add(chunk.data(), bytes);
            done += now;
        }
        if (!out.flush()) throw std::runtime_error("Cannot write the dump");
    }
    identity = {sectors * testing::rawSectorSize, sha.finishHex()};
    const fs::path sheet = folder / "Bench.cue";
    std::ofstream(sheet, std::ios::binary) << testing::splitCueSheet(tracks);
    return sheet;
}

// The same disc as a CloneCD dump: the image the first import placed, as
// the .img, with its control file and subchannel file.
fs::path writeCloneCdDump(const fs::path& folder, const fs::path& image, uint64_t sectors) {
    fs::create_directories(folder);
    const auto first = static_cast<uint32_t>(trackCounts(sectors, 0));
    const auto second = static_cast<uint32_t>(first + trackCounts(sectors, 1));
    const std::vector<testing::DumpTrack> tracks{
        {"MODE2/2352", 0, 0}, {"AUDIO", first, first + 150}, {"AUDIO", second, second + 150}};
    fs::copy_file(image, folder / "Bench.img");
    std::ofstream(folder / "Bench.sub", std::ios::binary) << testing::cloneCdSubchannel(static_cast<uint32_t>(sectors));
    const fs::path control = folder / "Bench.ccd";
    std::ofstream(control, std::ios::binary) << testing::cloneCdControl(tracks, static_cast<uint32_t>(sectors));
    return control;
}

// Imports and reference hashes alternate; returns the ratio of the medians.
double measure(const char* form, const fs::path& dump, const fs::path& installation,
               const setup::DiscIdentity& identity, int repetitions) {
    std::vector<double> imports;
    std::vector<double> copies;  // the import up to its last copy step
    std::vector<double> hashes;
    for (int i = 0; i < repetitions; ++i) {
        // The last copy step (99) ends the copy; flushing the image to the
        // disk and moving it and its sheet into place follow.
        Clock::time_point copied;
        auto start = Clock::now();
        setup::importDisc(dump, installation, identity, [&](int percent, const std::string&) {
            if (percent == 99) copied = Clock::now();
        });
        imports.push_back(secondsSince(start));
        copies.push_back(imports.back() - secondsSince(copied));
        start = Clock::now();
        const std::string digest = sha256File(discImagePath(installation), {});
        hashes.push_back(secondsSince(start));
        if (digest != identity.sha256) throw std::runtime_error("the placed image differs from the dump");
        std::printf("%s, run %d: import %.3f s (copied after %.3f s), sha256File %.3f s, ratio %.3f\n", form, i + 1,
                    imports.back(), copies.back(), hashes.back(), imports.back() / hashes.back());
        std::fflush(stdout);
    }
    const double ratio = bench::median(imports) / bench::median(hashes);
    std::printf("%s, median: import %.3f s (%.1f MB/s), sha256File %.3f s (%.1f MB/s)\n", form,
                bench::median(imports), static_cast<double>(identity.size) / 1e6 / bench::median(imports),
                bench::median(hashes), static_cast<double>(identity.size) / 1e6 / bench::median(hashes));
    std::printf("%s, copy and hash alone (without the flush to disk and the moves) / sha256File: %.3f\n", form,
                bench::median(copies) / bench::median(hashes));
    return ratio;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: disc_import_bench <scratch folder> [megabytes] [repetitions]\n");
        return 2;
    }
    try {
        const fs::path scratch = argv[1];
        const uint64_t megabytes = argc > 2 ? std::stoull(argv[2]) : 700;
        const int repetitions = argc > 3 ? std::stoi(argv[3]) : 5;
        const uint64_t sectors = megabytes * 1000 * 1000 / testing::rawSectorSize;
        const fs::path installation = scratch / "installation";
        fs::remove_all(scratch);
        fs::create_directories(installation);

        setup::DiscIdentity identity;
        const fs::path sheet = writeSplitDump(scratch / "dump", sectors, identity);
        std::printf("split-track dump: %llu bytes in 3 track files, SHA-256 %s\n",
                    static_cast<unsigned long long>(identity.size), identity.sha256.c_str());
        const auto quiet = [](int, const std::string&) {};
        // A first import places the image, so that both runs read from a warm page cache.
        setup::importDisc(sheet, installation, identity, quiet);

        const fs::path control = writeCloneCdDump(scratch / "clonecd", discImagePath(installation), sectors);
        const double splitRatio = measure("split-track dump", sheet, installation, identity, repetitions);
        const double cloneCdRatio = measure("CloneCD dump", control, installation, identity, repetitions);
        bench::printResult("disc import of a split-track dump / sha256File of the image", "<= 1.20",
                           bench::formatted("%.3f", splitRatio), splitRatio <= 1.2);
        bench::printResult("disc import of a CloneCD dump / sha256File of the image", "<= 1.20",
                           bench::formatted("%.3f", cloneCdRatio), cloneCdRatio <= 1.2);
        fs::remove_all(scratch);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "disc_import_bench: %s\n", error.what());
        return 1;
    }
    return 0;
}
