#include "setup/import_log.h"

namespace quellmark::setup {

ImportLog::ImportLog(const std::filesystem::path& installation)
    : file_(CreateFileW((installation / importLogName).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                        CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr)) {}

void ImportLog::write(const std::string& line) {
    if (!file_) return;
    const std::string text = line + "\r\n";
    DWORD written = 0;
    // A log that cannot be written is not worth failing the import for.
    WriteFile(file_.get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

}  // namespace quellmark::setup
