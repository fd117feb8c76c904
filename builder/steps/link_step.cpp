#include "builder/steps/link_step.h"

#include <windows.h>

#include <algorithm>

#include "builder/build_error.h"
#include "builder/recipe_path.h"
#include "builder/steps/normalized_exe.h"
#include "builder/tool_run.h"
#include "builder/toolchain.h"
#include "common/files.h"
#include "common/held_files.h"
#include "common/installation_layout.h"
#include "common/security_refusal.h"
#include "common/text.h"

namespace quellmark::builder {
namespace {

namespace fs = std::filesystem;

// The response file is read by the toolchain in the ANSI code page; the
// folders in it were made ANSI-safe by toolSafePath.
std::string toAnsiCodePage(const std::wstring& text) {
    if (text.empty()) return {};
    const int size = WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<size_t>(std::max(size, 0)), '\0');
    WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size, nullptr, nullptr);
    return bytes;
}

}  // namespace

std::wstring quoteResponsePath(const fs::path& path) {
    std::wstring text = path.native();
    std::replace(text.begin(), text.end(), L'\\', L'/');
    return L"\"" + text + L"\"";
}

std::wstring buildResponseText(const fs::path& kitFolder, const fs::path& workFolder, const JsonValue& link) {
    std::wstring text;
    for (const JsonValue& input : asArray(member(link, "inputs"))) {
        const std::string& entry = asString(input);
        const fs::path path = entry.starts_with('@') ? workFolder / L"obj" / recipeRelativePath(entry.substr(1))
                                                     : kitFolder / recipeRelativePath(entry);
        text += quoteResponsePath(path) + L"\n";
    }
    for (const JsonValue& library : asArray(member(link, "libs"))) {
        const std::string& entry = asString(library);
        text += entry.starts_with('-') ? utf8ToWide(entry) : quoteResponsePath(kitFolder / recipeRelativePath(entry));
        text += L"\n";
    }
    return text;
}

namespace {

// The freshly linked program is what every scanner on the PC wants to look
// at, so its move waits for them. The game itself running from the game
// folder is not a scanner: it holds the old program until the player ends
// it, and the player is told at once.
void placeGame(BuildContext& context, const fs::path& linked, const fs::path& placed, const std::string& removed) {
    const std::string runningGame = "Cannot place the game in the installation folder. Close the game and try again.";
    if (programIsRunning(placed)) failBuild(runningGame);
    const DWORD error = moveFileWaiting(linked, placed,
                                        MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED | MOVEFILE_WRITE_THROUGH,
                                        context.filePatience());
    if (error == 0) return;
    if (error == ERROR_FILE_NOT_FOUND) failBuild(removed);
    const std::vector<std::wstring> holders = programsHolding(placed);
    const bool gameHolds =
        programIsRunning(placed) || std::find(holders.begin(), holders.end(), gameExecutableName) != holders.end();
    if (gameHolds) failBuild(runningGame);
    const std::string what = "Cannot place the game in the installation folder";
    if (heldByAnother({placed, linked}, error)) failBuild(fileFailureMessage(what, {placed, linked}, error));
    // What no wait changes: a folder in the program's place, or permissions
    // that do not let this account replace it.
    std::error_code folder;
    if (fs::is_directory(placed, folder)) {
        failBuild(what + ": " + pathToUtf8(placed) + " is a folder. Move or delete that folder, then build the game again.");
    }
    failBuild(fileErrorMessage(what + ": cannot replace " + pathToUtf8(placed), {placed, linked}, error));
}

}  // namespace

void runLinkStep(BuildContext& context) {
    context.progress.reportStart("Linking the game");
    const JsonValue& link = member(context.recipe, "link");
    const fs::path responseFile = context.workFolder / L"link.rsp";
    writeFileAtomic(responseFile, toAnsiCodePage(buildResponseText(context.kitFolder, context.workFolder, link)),
                    context.filePatience());

    const fs::path linked = gameExecutablePath(context.workFolder);
    ArgumentList arguments{(toolchainBinFolder(context) / L"g++.exe").native()};
    for (const JsonValue& argument : asArray(member(link, "args"))) arguments.push_back(utf8ToWide(asString(argument)));
    arguments.push_back(L"@" + responseFile.native());
    arguments.push_back(L"-o");
    arguments.push_back(linked.native());
    runTool(context, arguments, toolchainEnvironment(context), "Linking");

    const std::string removed = removedBuildMessage(pathToUtf8(linked));
    std::error_code missing;
    if (!fs::exists(linked, missing) && !missing) failBuild(removed);
    if (normalizedExeSha256(linked) != asString(member(link, "normalized_sha256"))) {
        failBuild("The linked game differs from the tested release.");
    }
    fs::create_directories(context.gameFolder);
    placeGame(context, linked, gameExecutablePath(context.gameFolder), removed);
}

}  // namespace quellmark::builder
