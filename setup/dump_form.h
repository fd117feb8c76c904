// What kind of file the player selected, told by its first bytes (and a
// sheet also by its ".cue" extension, a CloneCD control file by ".ccd", a
// Nero image, whose signature is at its end, by ".nrg"): a cue sheet, a raw
// image, the descriptor of a dump (CloneCD, Alcohol 120%, Nero), or one of
// the forms that cannot be imported and are explained instead: an ISO with
// 2048-byte sectors, a compressed image (CHD, PBP, ECM) or an archive (ZIP,
// 7z, RAR). Extensions lie often enough (an .iso renamed to .bin, a .7z saved
// as .bin) that only the signature decides. Byte-level code: no <windows.h>.
#pragma once

#include <cstdint>
#include <string>

namespace quellmark::setup {

enum class DumpForm {
    CueSheet,
    RawImage,
    CloneCdControl,
    AlcoholDescriptor,
    NeroImage,
    Empty,
    Iso2048,
    Chd,
    Pbp,
    Ecm,
    Zip,
    SevenZip,
    Rar,
    NotADiscImage
};

// The extensions of every file a player may select, imported or explained
// (lower case, with the dot): what setup's Open dialog lists. A CloneCD
// dump's .img and .sub and an Alcohol dump's .mdf lead to its descriptor.
inline constexpr const char* dumpFileExtensions[] = {".cue", ".bin", ".img", ".ccd", ".sub", ".mds", ".mdf", ".nrg",
                                                     ".iso", ".chd", ".pbp", ".ecm", ".zip", ".7z",  ".rar"};

// How much of a file's start recogniseDumpForm needs: up to the ISO 9660
// volume descriptor at byte 32768.
inline constexpr size_t dumpHeadBytes = 16 * 2048 + 8;

// head: the file's first dumpHeadBytes (fewer when the file is shorter);
// extension: the file name's extension in lower case, with its dot.
DumpForm recogniseDumpForm(const std::string& head, uint64_t size, const std::string& extension);
// A track file the sheet names is refused only for a packed form (CHD, PBP,
// ECM, an archive, an ISO); audio tracks do not begin like data sectors.
bool isPackedForm(DumpForm form);

// What to tell the player about a form that cannot be imported: the whole
// message for the selected file, or for a track file of the sheet.
std::string formMessage(DumpForm form);
std::string trackFileFormMessage(const std::string& trackFile, DumpForm form);

}  // namespace quellmark::setup
