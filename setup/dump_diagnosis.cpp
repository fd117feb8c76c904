#include "setup/dump_diagnosis.h"

#include <algorithm>
#include <stdexcept>

#include "common/iso9660.h"

namespace quellmark::setup {
namespace {

const std::string systemCnfIdentifier = "SYSTEM.CNF;1";
// More than this is no SYSTEM.CNF, and no root directory of a disc: a
// damaged descriptor is not followed into reading a whole disc.
constexpr uint32_t maxSystemCnfBytes = 64 * 1024;
constexpr uint32_t maxRootBytes = 1024 * 1024;

const std::string copyAgain = " Copy or dump it again.";

std::string sizeLine(const std::string& what, uint64_t size, const std::string& sha256) {
    std::string line = what + ": " + std::to_string(size) + " bytes";
    const uint64_t sectors = size / iso9660::rawSectorSize;
    const uint64_t rest = size % iso9660::rawSectorSize;
    line += " (" + std::to_string(sectors) + " sectors";
    line += rest == 0 ? ")" : " and " + std::to_string(rest) + " bytes)";
    return line + ", SHA-256 " + sha256;
}

std::vector<std::string> detailsOf(const DumpFacts& dump, const DiscIdentity& supported,
                                   const std::vector<uint64_t>& trackSizes) {
    std::vector<std::string> details;
    for (const DumpFile& file : dump.files) {
        details.push_back(sizeLine((dump.fromSheet ? "Track file " : "File ") + file.name, file.size, file.sha256));
    }
    if (dump.files.size() > 1) details.push_back(sizeLine("All track files together", dump.size(), dump.sha256));
    details.push_back(sizeLine("The supported disc", supported.size, supported.sha256));
    // A disc of one track has said it all in its own line.
    for (size_t k = 0; trackSizes.size() > 1 && k < trackSizes.size(); ++k) {
        const std::string digest = k < supported.trackSha256.size() ? supported.trackSha256[k] : "not known";
        std::string line = sizeLine("Track " + std::to_string(k + 1) + " of the supported disc", trackSizes[k], digest);
        for (const DumpFile& file : dump.files) {
            if (file.sha256 == digest) line += "; " + file.name + " is this track";
        }
        details.push_back(line);
    }
    const DataTrack& data = dump.dataTrack;
    const std::string volume = data.volumeSectors
                                   ? "its file system's volume: " + std::to_string(*data.volumeSectors) + " sectors"
                                   : std::string("no ISO 9660 volume descriptor");
    details.push_back("The dump's first track: " + std::to_string(data.sectors) + " sectors; " + volume);
    details.push_back("Boot program: " + data.bootProgram.value_or("none found") + "; the supported disc's: " +
                      supportedBootProgram);
    return details;
}

std::string otherTracks(size_t trackCount) {
    return trackCount == 2 ? "its other track" : "its other " + std::to_string(trackCount - 1) + " tracks";
}

std::string playerMessage(const DumpFacts& dump, const DiscIdentity& supported,
                          const std::vector<uint64_t>& trackSizes) {
    const DataTrack& data = dump.dataTrack;
    const bool supportedProgram = data.bootProgram && sameBootProgram(*data.bootProgram, supportedBootProgram);
    const size_t trackCount = trackSizes.size();

    // One track of the disc, chosen alone: no sheet beside it names it, or it
    // would be the dump.
    if (!dump.fromSheet && dump.files.size() == 1 && trackCount > 1) {
        const DumpFile& file = dump.files.front();
        for (size_t k = 0; k < trackCount; ++k) {
            const bool sameBytes = k < supported.trackSha256.size() && file.sha256 == supported.trackSha256[k];
            if (sameBytes || (k == 0 && supportedProgram && file.size == trackSizes[0])) {
                return "The file " + file.name + " is track " + std::to_string(k + 1) + " of " +
                       std::to_string(trackCount) +
                       " of the supported disc, and no .cue sheet beside it names it: put the dump's .cue sheet and "
                       "all its track files in one folder, then select the sheet.";
            }
        }
    }
    if (data.bootProgram && !supportedProgram) {
        return "This is " + discCodeOf(*data.bootProgram) + ", not " + supportedDiscCode +
               ": another release, region or revision of the game. Select a dump of the Quellmark USA release " +
               supportedDiscCode + ".";
    }
    // A dump whose sheet or descriptor lays out every track: the first track
    // cut short is named, by its file when it has one of its own.
    const bool filePerTrack =
        dump.fromSheet && dump.files.size() == trackCount &&
        std::all_of(dump.files.begin(), dump.files.end(), [](const DumpFile& file) { return file.tracks == 1; });
    if (dump.fromSheet && dump.trackBytes.size() == trackCount) {
        for (size_t k = 0; k < trackCount; ++k) {
            if (dump.trackBytes[k] >= trackSizes[k]) continue;
            if (filePerTrack) {
                return "The track file " + dump.files[k].name +
                       " is incomplete: it is shorter than that track of the supported disc." + copyAgain;
            }
            return "Track " + std::to_string(k + 1) + " of your dump (in " + dump.files.front().name +
                   ") is shorter than that track of the supported disc: the dump is incomplete." + copyAgain;
        }
    }
    const bool dataTrackCut = data.volumeSectors && data.sectors < *data.volumeSectors;
    // The first track alone and cut short: its file system is the first
    // track's, and no sheet names the rest. Copying it again would only lead
    // to the refusal of a track alone, so all of it is said at once.
    if (!dump.fromSheet && dump.files.size() == 1 && trackCount > 1 && supportedProgram && data.volumeSectors &&
        *data.volumeSectors * uint64_t{iso9660::rawSectorSize} == trackSizes[0] &&
        dump.files.front().size < trackSizes[0]) {
        return "The file " + dump.files.front().name +
               " is the first track of the supported disc, cut short, and alone: the .cue sheet and " +
               otherTracks(trackCount) +
               " are not beside it. Copy the whole dump again (its .cue sheet and all its track files) into one "
               "folder, then select the sheet.";
    }
    if (dump.size() < supported.size && (supportedProgram || dataTrackCut)) {
        if (dump.files.size() == 1) {
            return "The file " + dump.files.front().name +
                   " is incomplete: it is shorter than the supported disc." + copyAgain;
        }
        return "The track files of your dump are incomplete: together they are shorter than the supported disc." +
               copyAgain;
    }
    if (dataTrackCut) {
        return "The file " + dump.files.front().name +
               " is incomplete: it ends before the file system of its data track does." + copyAgain;
    }
    if (supportedProgram) {
        return "This dump is of the supported release, but its content differs from the supported disc: it is "
               "damaged or modified. Dump your disc again (clean the disc; a slower read speed helps).";
    }
    return std::string("This dump is not the supported disc, and no game program on it tells which disc it is. "
                       "Select a dump of the Quellmark USA release ") +
           supportedDiscCode + ".";
}

}  // namespace

DataTrack readDataTrack(std::istream& track, uint64_t sectors) {
    DataTrack data;
    data.sectors = sectors;
    const std::optional<std::string> descriptor =
        iso9660::readUserData(track, iso9660::volumeDescriptorSector, iso9660::sectorDataSize);
    const std::optional<iso9660::PrimaryVolume> volume =
        descriptor ? iso9660::primaryVolume(*descriptor) : std::nullopt;
    if (!volume) return data;
    data.volumeSectors = volume->sectors;
    if (volume->rootBytes > maxRootBytes) return data;
    try {
        const std::optional<std::string> root = iso9660::readUserData(track, volume->rootSector, volume->rootBytes);
        if (!root) return data;
        const std::optional<size_t> record = iso9660::findDirectoryRecord(*root, systemCnfIdentifier);
        if (!record || iso9660::readLittleEndian32(*root, *record + 10) > maxSystemCnfBytes) return data;
        const std::optional<std::string> systemCnf = iso9660::readRecordedFile(track, *root, *record);
        if (systemCnf) data.bootProgram = bootProgramOf(*systemCnf);
    } catch (const std::out_of_range&) {
        // A directory record cut off: the disc's name cannot be read.
    }
    return data;
}

uint64_t DumpFacts::size() const {
    uint64_t total = 0;
    for (const DumpFile& file : files) total += file.size;
    return total;
}

Diagnosis diagnoseDump(const DumpFacts& dump, const DiscIdentity& supported) {
    const std::vector<uint64_t> trackSizes = discTrackSizes(supported);
    return {playerMessage(dump, supported, trackSizes), detailsOf(dump, supported, trackSizes)};
}

}  // namespace quellmark::setup
