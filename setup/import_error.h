// How the disc import ends. The installer that runs QuellmarkDiscImport maps
// its exit codes to what it tells the player, so each code means one thing:
// 1 the dump is not the supported disc, 2 a form that cannot be imported,
// 3 the command line, 4 anything else; and for the folder check, 5 a folder
// that holds other files. Byte-level code: no <windows.h>.
#pragma once

#include <stdexcept>
#include <string>

namespace quellmark::setup {

enum class ImportExit : int {
    Imported = 0,
    NotTheSupportedDisc = 1,
    FormNotImportable = 2,
    CommandLine = 3,
    Failure = 4,
    FolderHoldsOtherFiles = 5,
};

// An import failure whose message is meant for the player; the exit code says which kind.
class ImportError : public std::runtime_error {
public:
    ImportError(ImportExit exit, const std::string& message) : std::runtime_error(message), exit_(exit) {}
    ImportExit exit() const { return exit_; }

private:
    ImportExit exit_;
};

[[noreturn]] inline void failImport(ImportExit exit, const std::string& message) { throw ImportError(exit, message); }

}  // namespace quellmark::setup
