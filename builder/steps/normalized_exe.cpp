#include "builder/steps/normalized_exe.h"

#include <stdexcept>

#include "builder/steps/pe_header.h"
#include "common/files.h"
#include "common/sha256.h"
#include "common/text.h"

namespace quellmark::builder {

std::string normalizedExeSha256(const std::filesystem::path& path) {
    std::string bytes = readFileBytes(path);
    if (!clearLinkStampFields(bytes)) throw std::runtime_error("Not an executable: " + pathToUtf8(path));
    return sha256Hex(bytes);
}

}  // namespace quellmark::builder
