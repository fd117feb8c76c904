#include "builder/steps/first_start.h"

#include <windows.h>

#include <chrono>
#include <vector>

#include "builder/build_error.h"
#include "builder/steps/base64.h"
#include "builder/steps/crc32.h"
#include "builder/toolchain.h"
#include "common/child_process.h"
#include "common/child_process_set.h"
#include "common/files.h"
#include "common/held_files.h"
#include "common/installation_layout.h"
#include "common/security_refusal.h"
#include "common/text.h"

namespace quellmark::builder {
namespace {

namespace fs = std::filesystem;

constexpr DWORD passIntervalMs = 250;

std::set<std::string> wantedPages(const JsonValue& kernel) {
    std::set<std::string> wanted;
    for (const JsonValue& page : asArray(member(kernel, "pages"))) wanted.insert(asString(member(page, "crc32")));
    return wanted;
}

// The game writes the captures file and, beside it, a folder of further
// documents; any of them may be half-written when we look.
class CaptureCollector {
public:
    CaptureCollector(fs::path capturesFile, std::set<std::string> wanted)
        : capturesFile_(std::move(capturesFile)), wanted_(std::move(wanted)) {
        capturesFolder_ = capturesFile_;
        capturesFolder_ += L".d";
    }

    bool complete() const { return pages_.size() >= wanted_.size(); }
    PageMap& pages() { return pages_; }

    // One look at every candidate document. The captures file is read again
    // every time; a folder document counts as done once it has parsed.
    void collect() {
        for (const fs::path& candidate : candidates()) {
            if (done_.count(candidate) > 0) continue;
            std::error_code error;
            if (!fs::is_regular_file(candidate, error)) continue;
            try {
                const JsonValue document = parseJsonDocument(readFileBytes(candidate));
                if (candidate != capturesFile_) done_.insert(candidate);
                takeWantedPages(document, wanted_, pages_);
            } catch (const std::exception&) {
                // Still being written, or malformed: try again on a later pass.
            }
        }
    }

private:
    std::vector<fs::path> candidates() const {
        std::vector<fs::path> found{capturesFile_};
        std::error_code error;
        if (!fs::is_directory(capturesFolder_, error)) return found;
        fs::directory_iterator entry(capturesFolder_, error);
        for (; !error && entry != fs::directory_iterator(); entry.increment(error)) found.push_back(entry->path());
        return found;
    }

    fs::path capturesFile_;
    fs::path capturesFolder_;
    std::set<std::string> wanted_;
    std::set<fs::path> done_;
    PageMap pages_;
};

}  // namespace

void takeWantedPages(const JsonValue& document, const std::set<std::string>& wanted, PageMap& pages) {
    for (const JsonValue& capture : asArray(document)) {
        std::string page = base64DecodeLenient(asString(member(capture, "bytes_b64")));
        std::string crc = crc32Hex(page);
        if (wanted.count(crc) > 0) pages[std::move(crc)] = std::move(page);
    }
}

PageMap runFirstStart(BuildContext& context, const JsonValue& kernel) {
    std::set<std::string> wanted = wantedPages(kernel);
    // A limit below one second (or beyond 32 bits) has no meaning and would
    // divide by zero below; such a recipe is refused before the game starts.
    const int64_t timeLimit = asInteger(member(kernel, "boot_timeout_seconds"));
    if (timeLimit < 1 || timeLimit > INT32_MAX) failBuild("Invalid kernel recipe.");

    const fs::path runFolder = context.workFolder / L"kernel-run";
    if (const TreeRemoval removal = removeTreeWaiting(runFolder, context.filePatience()); removal.error) {
        failBuild(fileErrorMessage("Cannot remove " + pathToUtf8(removal.stayed), {removal.stayed}, removal.error));
    }
    const fs::path memoryCards = runFolder / savesFolderName;
    fs::create_directories(memoryCards);
    const fs::path capturesFile = runFolder / L"overlay_captures.json";
    const std::wstring environment = buildEnvironmentBlock(
        {{L"PATH", toolSearchPath(context)},
         {L"SDL_AUDIODRIVER", L"dummy"},
         {L"PSX_HEADLESS_INPUT", L"1"},
         {L"PSX_CPU_OVERCLOCK", L"300"},
         {L"PSX_OVERLAY_CAPTURES", capturesFile.native()},
         {L"PSX_OVERLAY_AUTOCOMPILE_CMD", L"echo PSX_SHARD_RESULT ok=0 failed=0 skipped=0"}},
        true);
    const ArgumentList arguments =
        gameArguments(context.installationRoot, context.gameFolder, memoryCards, true, GamePathText::Plain);
    context.logLine("$ " + wideToUtf8(buildCommandLine(arguments)));

    // Destroying the set ends the game's job on every failure path.
    ProcessSet game;
    try {
        game.start(0, arguments, runFolder.native(), environment, 0);
    } catch (const std::exception&) {
        // The link step placed it moments ago; gone now, it was taken.
        const fs::path program = gameExecutablePath(context.gameFolder);
        std::error_code error;
        if (!fs::exists(program, error) && !error) {
            failBuild(removedBuildMessage(pathToUtf8(program)));
        }
        throw;
    }
    const auto started = std::chrono::steady_clock::now();

    CaptureCollector collector(capturesFile, std::move(wanted));
    DWORD waitMs = 0;  // the first look comes at once, later ones a pass apart (sooner when the game ends)
    while (!collector.complete()) {
        if (const std::vector<FinishedChild> ended = game.wait(waitMs); !ended.empty()) {
            context.logLine(ended.front().output);
            failBuild("The game stopped during its first start (exit " + std::to_string(ended.front().exitCode) +
                      "). See the build log.");
        }
        const int64_t elapsed =
            std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started).count();
        if (timeLimit < elapsed) {
            context.logLine(game.takeOutput(0));
            failBuild("The game did not reach its expected start-up state in time. See the build log.");
        }
        context.progress.report(static_cast<uint64_t>(elapsed), static_cast<uint64_t>(timeLimit),
                                "Starting the game once to prepare it");
        collector.collect();
        waitMs = passIntervalMs;
    }

    context.logLine(game.stop(0).output);
    return std::move(collector.pages());
}

}  // namespace quellmark::builder
