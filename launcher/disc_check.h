// The launcher's quick gate before it offers a build: is the disc image that
// setup placed exactly the one supported disc? Size first (a wrong file is
// rejected before any of it is read), then SHA-256 of the whole image on a
// worker thread, with percent progress posted to the window.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>

#include "common/installation_layout.h"
#include "launcher/worker_results.h"

namespace quellmark::launcher {

struct DiscIdentity {
    uint64_t size;       // bytes, a whole number of 2352-byte sectors
    std::string sha256;  // 64 lower-case hex digits
};

// The image this launcher was configured for.
const DiscIdentity& supportedDisc();
// The hash progress function of one check: posts a DiscProgress result into
// the launcher's queue for the window (if any) whenever the whole percent
// changes, and stops the hash once the launcher is quitting.
class DiscHashProgress {
public:
    // Tells nobody and never stops: a check without a running window.
    DiscHashProgress() = default;
    // Tells nobody; stops once the launcher is quitting.
    explicit DiscHashProgress(const std::atomic<bool>& quitting) : quitting_(&quitting) {}
    DiscHashProgress(HWND window, WorkerResults& results, const std::atomic<bool>& quitting)
        : window_(window), results_(&results), quitting_(&quitting) {}
    bool operator()(uint64_t done, uint64_t total);

private:
    HWND window_ = nullptr;
    WorkerResults* results_ = nullptr;
    const std::atomic<bool>* quitting_ = nullptr;
    int32_t lastPercent_ = -1;
};

// What the check found: the first of its three conditions (the file is there,
// its size, its content) that failed, or that the image is the supported one.
enum class DiscFinding { Supported, Missing, WrongSize, OtherContent, Unreadable };

struct DiscInspection {
    DiscFinding finding = DiscFinding::Missing;
    uint64_t size = 0;    // when the file exists
    std::string sha256;   // the digest found, when the file was hashed to the end
    std::string problem;  // why the file could not be measured or hashed (Unreadable)
};

// The check itself, for callers that need to say why an image was refused;
// like verifyDiscImage it never throws.
DiscInspection inspectDiscImage(const std::filesystem::path& path, const DiscIdentity& expected,
                                DiscHashProgress progress = {});
// True when the file is the expected image; every failure is false, nothing is thrown.
bool verifyDiscImage(const std::filesystem::path& path, const DiscIdentity& expected, DiscHashProgress progress = {});
bool verifyDisc(const std::filesystem::path& path, DiscHashProgress progress = {});

// Body of the disc check thread: checks the installation's image and posts a
// DiscChecked result for the window unless the launcher is quitting.
void runDiscCheck(HWND window, const std::filesystem::path& installation, WorkerResults& results,
                  const std::atomic<bool>& quitting);

}  // namespace quellmark::launcher
