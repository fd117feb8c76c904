#include "setup/dump_form.h"

#include <stdexcept>

#include "common/text.h"

namespace quellmark::setup {
namespace {

// The sync pattern that opens every raw data sector.
const std::string sectorSync("\x00\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x00", 12);
constexpr size_t isoDescriptorAt = 16 * 2048;

bool startsWith(const std::string& head, const std::string& signature) { return head.compare(0, signature.size(), signature) == 0; }

// A sheet saved without the ".cue" extension still opens with one of its keywords.
bool looksLikeSheet(const std::string& head) {
    size_t at = startsWith(head, "\xEF\xBB\xBF") ? 3 : 0;
    while (at < head.size() && (head[at] == ' ' || head[at] == '\t' || head[at] == '\r' || head[at] == '\n')) ++at;
    std::string word;
    for (; at < head.size() && word.size() < 8 && head[at] != ' '; ++at) word += head[at];
    word = asciiUpper(word);
    return at < head.size() && (word == "FILE" || word == "REM" || word == "CATALOG");
}

struct FormText {
    const char* what;    // after "This is " or "The track file <name> is "
    const char* advice;  // what to do
};

FormText formText(DumpForm form) {
    const char* dumpAgain = "Make a raw .bin/.cue dump of your disc.";
    const char* extract = "Extract the archive first, then select the .cue file from it.";
    switch (form) {
        case DumpForm::Iso2048:
            return {"an ISO image with 2048-byte sectors; it lacks the raw sectors the game needs", dumpAgain};
        case DumpForm::Chd:
            return {"a CHD image, a compressed form of the disc",
                    "Convert it back to .bin/.cue with the tool that made it, then select the .cue file."};
        case DumpForm::Pbp:
            return {"a PBP file, a disc repacked for a handheld console that no longer holds the raw disc", dumpAgain};
        case DumpForm::Ecm:
            return {"an ECM file, a disc image with its error-correction data removed",
                    "Restore the .bin with the tool that made it, then select the .cue file."};
        case DumpForm::Zip: return {"a ZIP archive", extract};
        case DumpForm::SevenZip: return {"a 7z archive", extract};
        case DumpForm::Rar: return {"a RAR archive", extract};
        default: throw std::logic_error("this form is imported, not explained");
    }
}

}  // namespace

DumpForm recogniseDumpForm(const std::string& head, uint64_t size, const std::string& extension) {
    if (size == 0) return DumpForm::Empty;
    if (startsWith(head, "MComprHD")) return DumpForm::Chd;
    if (startsWith(head, std::string("\0PBP", 4))) return DumpForm::Pbp;
    if (startsWith(head, std::string("ECM\0", 4))) return DumpForm::Ecm;
    if (startsWith(head, "PK\x03\x04") || startsWith(head, "PK\x05\x06") || startsWith(head, "PK\x07\x08")) {
        return DumpForm::Zip;
    }
    if (startsWith(head, "7z\xBC\xAF\x27\x1C")) return DumpForm::SevenZip;
    if (startsWith(head, "Rar!\x1A\x07")) return DumpForm::Rar;
    if (startsWith(head, "MEDIA DESCRIPTOR") || extension == ".mds") return DumpForm::AlcoholDescriptor;
    if (startsWith(head, "[CloneCD]") || extension == ".ccd") return DumpForm::CloneCdControl;
    // Its sectors come first, and its first track's pregap may begin like a data sector.
    if (extension == ".nrg") return DumpForm::NeroImage;
    if (startsWith(head, sectorSync)) return DumpForm::RawImage;
    if (extension == ".cue" || looksLikeSheet(head)) return DumpForm::CueSheet;
    // The primary volume descriptor at byte 32768 is where a 2048-byte image
    // keeps it; a raw image has it 24 bytes into raw sector 16 instead.
    if (size % 2048 == 0 && head.size() >= isoDescriptorAt + 6 && head[isoDescriptorAt] == '\x01' &&
        head.compare(isoDescriptorAt + 1, 5, "CD001") == 0) {
        return DumpForm::Iso2048;
    }
    return DumpForm::NotADiscImage;
}

bool isPackedForm(DumpForm form) {
    return form != DumpForm::CueSheet && form != DumpForm::RawImage && form != DumpForm::CloneCdControl &&
           form != DumpForm::AlcoholDescriptor && form != DumpForm::NeroImage && form != DumpForm::Empty &&
           form != DumpForm::NotADiscImage;
}

std::string formMessage(DumpForm form) {
    if (form == DumpForm::Empty) return "The selected file is empty. Select the .cue or .bin file of your disc dump.";
    if (form == DumpForm::NotADiscImage) {
        return "This file is not a raw disc image: it does not begin with a CD sector. Select the .cue or .bin "
               "file of your disc dump.";
    }
    const FormText text = formText(form);
    return std::string("This is ") + text.what + ". " + text.advice;
}

std::string trackFileFormMessage(const std::string& trackFile, DumpForm form) {
    const FormText text = formText(form);
    return "The track file " + trackFile + " is " + text.what + ". " + text.advice;
}

}  // namespace quellmark::setup
