// The readers of the dump descriptors read back what the fixture writers
// write as each tool does, and refuse what does not add up: a damaged
// descriptor, a data file of another size, sectors that are not raw.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "setup/alcohol_descriptor.h"
#include "setup/clonecd_control.h"
#include "setup/nero_image.h"
#include "setup/wave_audio.h"
#include "tests/support/dump_forms.h"

namespace quellmark::setup {
namespace {

using testing::demoDumpTracks;

constexpr uint32_t discSectors = 2048;
constexpr uint64_t discBytes = uint64_t{discSectors} * 2352;

// The demo disc's tracks as a reader gives them: INDEX 00 and 01 from the disc's first sector.
std::vector<std::vector<CueIndex>> indexesOf(const DumpLayout& layout) {
    std::vector<std::vector<CueIndex>> indexes;
    for (const CueTrack& track : layout.tracks) indexes.push_back(track.indexes);
    return indexes;
}

void expectDemoTracks(const DumpLayout& layout) {
    ASSERT_EQ(layout.tracks.size(), 2u);
    EXPECT_EQ(layout.tracks[0].mode, "MODE2/2352");
    EXPECT_EQ(layout.tracks[1].mode, "AUDIO");
    const auto indexes = indexesOf(layout);
    ASSERT_EQ(indexes[0].size(), 1u);
    EXPECT_EQ(indexes[0][0].frame, 0u);
    ASSERT_EQ(indexes[1].size(), 2u);
    EXPECT_EQ(indexes[1][0].number, 0);
    EXPECT_EQ(indexes[1][0].frame, 1598u);
    EXPECT_EQ(indexes[1][1].frame, 1748u);
    EXPECT_EQ(layout.discBytes(), discBytes);
}

template <typename Error>
void expectRefused(const std::function<void()>& read) {
    EXPECT_THROW(read(), Error);
}

TEST(DumpDescriptorsTest, CloneCdControlFile) {
    const std::string control = testing::cloneCdControl(demoDumpTracks(), discSectors);
    const DumpLayout layout = readCloneCdControl(control, discBytes);
    expectDemoTracks(layout);
    EXPECT_EQ(layout.runs, (std::vector<StoredRun>{{0, discBytes, 0}}));

    expectRefused<DataFileMismatch>([&] { readCloneCdControl(control, discBytes - 2352); });
    expectRefused<DamagedDescriptor>([&] { readCloneCdControl("[Disc]\r\nSessions=1\r\n", discBytes); });
    std::string noLeadOut = control;
    noLeadOut.replace(noLeadOut.find("Point=0xa2"), 10, "Point=0xa3");
    expectRefused<DamagedDescriptor>([&] { readCloneCdControl(noLeadOut, discBytes); });
}

TEST(DumpDescriptorsTest, AlcoholDescriptorOfEitherSectorSize) {
    for (const uint16_t sectorBytes : {uint16_t{2352}, uint16_t{2448}}) {
        SCOPED_TRACE(sectorBytes);
        const std::string mds = testing::alcoholDescriptor(demoDumpTracks(), discSectors, sectorBytes);
        const uint64_t mdfBytes = uint64_t{discSectors} * sectorBytes;
        const DumpLayout layout = readAlcoholDescriptor(mds, mdfBytes);
        expectDemoTracks(layout);
        // The second track's run starts at its pregap, right after the first track's.
        EXPECT_EQ(layout.runs, (std::vector<StoredRun>{{0, 1598ull * sectorBytes, sectorBytes},
                                                       {1598ull * sectorBytes, 450ull * sectorBytes, sectorBytes}}));
        EXPECT_EQ(layout.dataFile, "");  // "*.mdf": its own name
        expectRefused<DataFileMismatch>([&] { readAlcoholDescriptor(mds, mdfBytes + sectorBytes); });
        expectRefused<DataFileMismatch>([&] { readAlcoholDescriptor(mds, mdfBytes - sectorBytes); });
    }
    bool narrow = false;
    EXPECT_EQ(alcoholDataFileName(testing::alcoholDescriptor(demoDumpTracks(), discSectors, 2352, "Game (USA).mdf"),
                                  narrow),
              "Game (USA).mdf");
    EXPECT_TRUE(narrow);

    const std::string mds = testing::alcoholDescriptor(demoDumpTracks(), discSectors, 2352);
    expectRefused<DamagedDescriptor>([&] { readAlcoholDescriptor(mds.substr(0, 200), discBytes); });
    std::string pastTheEnd = mds;
    pastTheEnd.replace(testing::alcoholSessionsOffsetAt, 4, "\xF0\xFF\xFF\x7F");
    expectRefused<DamagedDescriptor>([&] { readAlcoholDescriptor(pastTheEnd, discBytes); });
    expectRefused<NotRawSectors>(
        [&] { readAlcoholDescriptor(testing::alcoholDescriptor(demoDumpTracks(), discSectors, 2048), 2048ull * 2048); });
}

TEST(DumpDescriptorsTest, NeroImageOfEitherFooter) {
    const std::string image(discBytes, '\x01');
    for (const bool version2 : {true, false}) {
        SCOPED_TRACE(version2 ? "NER5" : "NERO");
        const std::string nrg = testing::neroImage(image, demoDumpTracks(), version2);
        const DumpLayout layout = readNeroImage(nrg, nrg.size());
        expectDemoTracks(layout);
        // After the first track's 150-sector pregap.
        EXPECT_EQ(layout.runs, (std::vector<StoredRun>{{150ull * 2352, discBytes, 0}}));
        // Only the file's end read: the same.
        const std::string tail = nrg.substr(nrg.size() - 4096);
        EXPECT_EQ(readNeroImage(tail, nrg.size()).runs, layout.runs);
    }
    const std::string nrg = testing::neroImage(image, demoDumpTracks());
    expectRefused<DamagedDescriptor>([&] { readNeroImage(nrg.substr(0, nrg.size() - 12), nrg.size() - 12); });
    // The chunk list beyond what was read of the file's end.
    expectRefused<DamagedDescriptor>([&] { readNeroImage(nrg.substr(nrg.size() - 40), nrg.size()); });
    std::string pastTheEnd = nrg;
    pastTheEnd.replace(pastTheEnd.size() - 8, 8, std::string("\0\0\0\x01\0\0\0\0", 8));
    expectRefused<DamagedDescriptor>([&] { readNeroImage(pastTheEnd, pastTheEnd.size()); });
    const std::string cooked = testing::neroImage(image, demoDumpTracks(), true, 2048);
    expectRefused<NotRawSectors>([&] { readNeroImage(cooked, cooked.size()); });
}

TEST(DumpDescriptorsTest, WaveTrackFilesAndOtherAudio) {
    const std::string samples(450 * 2352, '\x07');
    const std::string cd = testing::waveFile(samples);
    AudioTrackFile file = readAudioTrackFile(cd.substr(0, 4096), cd.size());
    EXPECT_EQ(file.kind, AudioKind::CdPcmWave);
    EXPECT_EQ(file.dataOffset, 44u);
    EXPECT_EQ(file.dataBytes, samples.size());
    // Samples that the header promises but the file lacks: not taken.
    EXPECT_EQ(readAudioTrackFile(cd.substr(0, 4096), cd.size() - 1).kind, AudioKind::Unknown);

    const std::string mono = testing::waveFile(std::string(1000, '\0'), 1, 22050);
    file = readAudioTrackFile(mono, mono.size());
    EXPECT_EQ(file.kind, AudioKind::OtherWave);
    EXPECT_EQ(file.format, "PCM, 16-bit, 1 channels, 22050 Hz");
    EXPECT_EQ(readAudioTrackFile("fLaC\0\0\0\x22", 8).kind, AudioKind::Flac);
    EXPECT_EQ(readAudioTrackFile("OggS\0\x02", 6).kind, AudioKind::Ogg);
    EXPECT_EQ(readAudioTrackFile("MAC \x96\x0F", 6).kind, AudioKind::Ape);
    EXPECT_EQ(readAudioTrackFile("ID3\x03\0\0", 6).kind, AudioKind::Mp3);
    EXPECT_EQ(readAudioTrackFile("\xFF\xFB\x90\x00", 4).kind, AudioKind::Mp3);
    EXPECT_EQ(readAudioTrackFile(std::string(64, '\0'), 64).kind, AudioKind::Unknown);
}

// The disc's bytes read through the runs of a 2448-byte-sector data file:
// the subchannel bytes are skipped, wherever a read starts.
TEST(DumpDescriptorsTest, DiscBytesStreamSkipsSubchannelData) {
    std::string image;
    for (int sector = 0; sector < 4; ++sector) image += std::string(2352, static_cast<char>('a' + sector));
    const std::string mdf = testing::alcoholImage(image, 2448);
    const std::unique_ptr<std::istream> disc = discBytesStream(std::make_unique<std::istringstream>(mdf),
                                                               {{0, 2 * 2448, 2448}, {2 * 2448, 2 * 2448, 2448}});
    std::string all((std::istreambuf_iterator<char>(*disc)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(all == image);
    disc->clear();
    disc->seekg(2352 * 2 + 2350);
    char bytes[4] = {};
    disc->read(bytes, 4);
    EXPECT_EQ(std::string(bytes, 4), "ccdd");
    disc->seekg(0, std::ios::end);
    EXPECT_EQ(static_cast<uint64_t>(disc->tellg()), image.size());
}

}  // namespace
}  // namespace quellmark::setup
