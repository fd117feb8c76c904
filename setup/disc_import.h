// The disc import: turns the player's dump (a cue sheet with one or more
// track files, or a lone raw image) into the installation's disc image and
// its sheet. The image is copied into a temporary file in the disc folder
// and hashed in the same pass; only a copy whose size and SHA-256 are the
// supported disc's is moved into place, then its sheet, each atomically.
// Anything else leaves the installation as it was.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "setup/disc_identity.h"

namespace quellmark::setup {

// Called with each progress step (percent 0 to 100 and a fixed phrase).
using ImportProgress = std::function<void(int percent, const std::string& text)>;
// Called with each line that says what the import found, for the log and the
// installer's details list: the sheet it used in place of a chosen track
// file, and the sizes, sectors and digests behind a refusal.
using ImportNote = std::function<void(const std::string& line)>;

// Where the import works besides the image and its sheet: the copy in
// progress and the lock that keeps a second import out.
std::filesystem::path temporaryImagePath(const std::filesystem::path& installation);
std::filesystem::path importLockPath(const std::filesystem::path& installation);

// Fails with ImportError (its exit code says which kind) or another
// standard error (any other failure).
void importDisc(const std::filesystem::path& dump, const std::filesystem::path& installation,
                const DiscIdentity& supported, const ImportProgress& progress, const ImportNote& note = {});

}  // namespace quellmark::setup
