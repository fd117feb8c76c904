#include "launcher/disc_check.h"

#include <exception>
#include <system_error>

#include "common/sha256.h"

namespace quellmark::launcher {

const DiscIdentity& supportedDisc() {
    static const DiscIdentity disc{QUELLMARK_DISC_SIZE, QUELLMARK_DISC_SHA256};
    return disc;
}

bool DiscHashProgress::operator()(uint64_t done, uint64_t total) {
    const auto percent = static_cast<int32_t>(done * 100 / (total == 0 ? 1 : total));
    if (window_ != nullptr && percent != lastPercent_) {
        results_->post(window_, {WorkerResult::Kind::DiscProgress, percent, {}});
    }
    lastPercent_ = percent;
    return quitting_ == nullptr || !quitting_->load();
}

DiscInspection inspectDiscImage(const std::filesystem::path& path, const DiscIdentity& expected,
                                DiscHashProgress progress) {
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
        found.sha256 = sha256File(path, progress);
    } catch (const std::exception& failure) {
        found.finding = DiscFinding::Unreadable;
        found.problem = failure.what();
        return found;
    }
    const bool same = found.sha256.size() == 64 && found.sha256 == expected.sha256;
    found.finding = same ? DiscFinding::Supported : DiscFinding::OtherContent;
    return found;
}

bool verifyDiscImage(const std::filesystem::path& path, const DiscIdentity& expected, DiscHashProgress progress) {
    return inspectDiscImage(path, expected, progress).finding == DiscFinding::Supported;
}

bool verifyDisc(const std::filesystem::path& path, DiscHashProgress progress) {
    return verifyDiscImage(path, supportedDisc(), progress);
}

void runDiscCheck(HWND window, const std::filesystem::path& installation, WorkerResults& results,
                  const std::atomic<bool>& quitting) {
    const bool verified = verifyDisc(discImagePath(installation), DiscHashProgress(window, results, quitting));
    if (!quitting.load()) results.post(window, {WorkerResult::Kind::DiscChecked, verified ? 1 : 0, {}});
}

}  // namespace quellmark::launcher
