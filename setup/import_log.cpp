#include "setup/import_log.h"

#include "common/build_protocol.h"
#include "common/files.h"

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

std::string lastImportError(const std::filesystem::path& installation) {
    std::string text;
    try {
        text = readFileBytes(installation / importLogName);
    } catch (const std::exception&) {
        return {};
    }
    std::string message;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (const std::optional<BuildLine> parsed = parseBuildLine(line); parsed && parsed->percent < 0)
            message = parsed->text;
        start = end + 1;
    }
    return message;
}

}  // namespace quellmark::setup
