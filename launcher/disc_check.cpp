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

bool DiscHashProgress::operator()(uint64_t done, uint64_t total) {
    const auto percent = static_cast<int32_t>(done * 100 / (total == 0 ? 1 : total));
    if (window_ != nullptr && percent != lastPercent_) {
        workerResults.post(window_, {WorkerResult::Kind::DiscProgress, percent, {}});
    }
    lastPercent_ = percent;
    return !quitting.load();
}

DiscInspection inspectDiscImage(const std::filesystem::path& path, HWND window, const DiscIdentity& expected) {
    DiscInspection found;
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return found;
    const uintmax_t size = std::filesystem::file_size(path, error);
    if (error) {
        found.finding = DiscFinding::Unreadable;
        found.problem = error.message();
        return found;
    }
    found.size = size;
    if (size != expected.size) {
        found.finding = DiscFinding::WrongSize;
        return found;
    }
    try {
        found.sha256 = sha256File(path, DiscHashProgress(window));
    } catch (const std::exception& failure) {
        found.finding = DiscFinding::Unreadable;
        found.problem = failure.what();
        return found;
    }
    const bool same = found.sha256.size() == 64 && found.sha256 == expected.sha256;
    found.finding = same ? DiscFinding::Supported : DiscFinding::OtherContent;
    return found;
}

bool verifyDiscImage(const std::filesystem::path& path, HWND window, const DiscIdentity& expected) {
    return inspectDiscImage(path, window, expected).finding == DiscFinding::Supported;
}

bool verifyDisc(const std::filesystem::path& path, HWND window) { return verifyDiscImage(path, window, supportedDisc()); }

void runDiscCheck() {
    HWND window = mainWindow;
    const bool verified = verifyDisc(discImagePath(folders.installation), window);
    if (!quitting.load()) workerResults.post(window, {WorkerResult::Kind::DiscChecked, verified ? 1 : 0, {}});
}

}  // namespace quellmark::launcher
