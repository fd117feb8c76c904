#include "setup/merged_sheet.h"

#include <stdexcept>

#include "setup/import_error.h"

namespace quellmark::setup {
namespace {

std::string twoDigits(int number) {
    std::string text = std::to_string(number);
    if (number < 10) text.insert(0, 1, '0');
    return text;
}

}  // namespace

std::string mergedCueSheet(const CueSheet& sheet, const std::vector<uint64_t>& fileSectors,
                           const std::string& imageName) {
    if (fileSectors.size() != sheet.files.size()) throw std::invalid_argument("one sector count per track file");
    std::string text = "FILE \"" + imageName + "\" BINARY\r\n";
    uint64_t filesBefore = 0;
    for (size_t i = 0; i < sheet.files.size(); ++i) {
        for (const CueTrack& track : sheet.files[i].tracks) {
            // An index past its file's end would point into the next file's sectors.
            if (track.indexes.back().frame >= fileSectors[i]) {
                failImport(ImportExit::FormNotImportable,
                           "The cue sheet places track " + std::to_string(track.number) + " past the end of its file " +
                               sheet.files[i].name + ".");
            }
            text += "  TRACK " + twoDigits(track.number) + " " + track.mode + "\r\n";
            if (!track.flags.empty()) text += "    FLAGS " + track.flags + "\r\n";
            if (track.pregap) text += "    PREGAP " + sheetTime(*track.pregap) + "\r\n";
            for (const CueIndex& index : track.indexes) {
                text += "    INDEX " + twoDigits(index.number) + " " + sheetTime(filesBefore + index.frame) + "\r\n";
            }
            if (track.postgap) text += "    POSTGAP " + sheetTime(*track.postgap) + "\r\n";
        }
        filesBefore += fileSectors[i];
    }
    return text;
}

}  // namespace quellmark::setup
