// "disc-import.log" in the installation folder: every line the import prints,
// kept for the installer (a silent install has nowhere else to show them, and
// the wizard reads the final "ERROR" line from it) and for whoever asks for
// help. Each import starts it afresh. It is held open without write sharing,
// so a second import refused while the first runs cannot clobber the
// first's log: it then prints its lines only.
#pragma once

#include <filesystem>
#include <string>

#include "common/win_handle.h"

namespace quellmark::setup {

inline constexpr wchar_t importLogName[] = L"disc-import.log";

// The message of the last "ERROR" line in the installation's import log
// (what the installer shows for a refused dump); empty when there is none.
std::string lastImportError(const std::filesystem::path& installation);

class ImportLog {
public:
    explicit ImportLog(const std::filesystem::path& installation);
    // One line, without its line end; does nothing when the log could not be opened.
    void write(const std::string& line);

private:
    UniqueHandle file_;
};

}  // namespace quellmark::setup
