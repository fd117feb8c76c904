#include "launcher/disc_check.h"

#include <exception>
#include <system_error>

#include "common/sha256.h"
#include "launcher/launcher_state.h"

namespace quellmark::launcher {

const DiscIdentity& supportedDisc() {
    static const DiscIdentity disc{QUELLMARK_DISC_SIZE, QUELLMARK_DISC_SHA256};
    return disc;
}

std::filesystem::path discImagePath() { return folders.installation / L"disc" / L"Quellmark.bin"; }

bool DiscHashProgress::operator()(uint64_t done, uint64_t total) {
    const auto percent = static_cast<int32_t>(done * 100 / (total == 0 ? 1 : total));
    if (window_ != nullptr && percent != lastPercent_) {
        workerResults.post(window_, {WorkerResult::Kind::DiscProgress, percent, {}});
    }
    lastPercent_ = percent;
    return !quitting.load();
}

bool verifyDiscImage(const std::filesystem::path& path, HWND window, const DiscIdentity& expected) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return false;
    const uintmax_t size = std::filesystem::file_size(path, error);
    if (error || size != expected.size) return false;
    try {
        const std::string digest = sha256File(path, DiscHashProgress(window));
        return digest.size() == 64 && digest == expected.sha256;
    } catch (const std::exception&) {
        return false;
    }
}

bool verifyDisc(const std::filesystem::path& path, HWND window) { return verifyDiscImage(path, window, supportedDisc()); }

void runDiscCheck() {
    HWND window = mainWindow;
    const bool verified = verifyDisc(discImagePath(), window);
    if (!quitting.load()) workerResults.post(window, {WorkerResult::Kind::DiscChecked, verified ? 1 : 0, {}});
}

}  // namespace quellmark::launcher
