#include "tests/support/cue_sheet.h"

#include <cstdio>

namespace quellmark::testing {
namespace {

std::string msf(uint32_t frames) {
    char text[16];
    std::snprintf(text, sizeof text, "%02u:%02u:%02u", frames / 4500, (frames / 75) % 60, frames % 75);
    return text;
}

}  // namespace

std::string cueSheet(const std::string& imageFileName) {
    return "FILE \"" + imageFileName + "\" BINARY\r\n  TRACK 01 MODE2/2352\r\n    INDEX 01 00:00:00\r\n";
}

std::string splitCueSheet(const std::vector<SplitTrack>& tracks) {
    std::string sheet;
    for (size_t i = 0; i < tracks.size(); ++i) {
        const SplitTrack& track = tracks[i];
        char number[8];
        std::snprintf(number, sizeof number, "%02u", static_cast<unsigned>(i + 1));
        sheet += "FILE \"" + track.fileName + "\" BINARY\r\n  TRACK " + number + " " + track.mode + "\r\n";
        if (track.pregapFrames > 0) sheet += "    PREGAP " + msf(track.pregapFrames) + "\r\n";
        if (track.indexZeroFrames > 0) sheet += "    INDEX 00 00:00:00\r\n";
        sheet += "    INDEX 01 " + msf(track.indexZeroFrames) + "\r\n";
    }
    return sheet;
}

}  // namespace quellmark::testing
