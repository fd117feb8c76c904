// Planning the import of the player's dump: which files hold the disc, in
// which order, and the sheet that says where their tracks lie. It reads the
// dump (its form, the sheet beside a chosen track file) and writes nothing,
// so it can be tried on any folder; the copy (setup/dump_copy.h) then reads
// each input once from where planning left it.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "common/win_handle.h"
#include "setup/cue_sheet_reader.h"
#include "setup/disc_identity.h"
#include "setup/disc_import.h"
#include "setup/dump_layout.h"

namespace quellmark::setup {

// One file of the dump, open for reading: its start already read (to tell
// its form), the rest read by the copy, so every byte is read once.
struct InputFile {
    std::filesystem::path path;
    std::string name;  // as the player knows it: the sheet's FILE name, or the file name
    UniqueHandle handle;
    uint64_t size = 0;  // the disc's bytes it gives
    std::string head;   // its first bytes, already read; empty when it is read by runs
    // Where the disc's bytes lie in it, when a descriptor or a header says
    // (the rest is not the disc's); empty: the whole file, from its start.
    std::vector<StoredRun> runs = {};
};

// What will be copied: the track files in order, and the sheet that
// describes them (a lone image gets a sheet of one data track).
struct ImportPlan {
    std::filesystem::path dump;  // the sheet, or the lone image
    std::vector<InputFile> inputs;
    CueSheet sheet;
    bool fromSheet = false;  // the player's sheet, not a lone image's

    uint64_t totalSize() const {
        uint64_t total = 0;
        for (const InputFile& input : inputs) total += input.size;
        return total;
    }
};

// Fails with ImportError (a form that cannot be imported, a missing track
// file) or another standard error (a file that cannot be read).
ImportPlan planImport(const std::filesystem::path& dump, const DiscIdentity& supported, const ImportNote& note);

}  // namespace quellmark::setup
