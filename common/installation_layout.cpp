#include "common/installation_layout.h"

namespace quellmark {

std::wstring wrapInQuotes(const std::filesystem::path& path) { return L"\"" + path.wstring() + L"\""; }

std::vector<std::wstring> gameArguments(const std::filesystem::path& installation,
                                        const std::filesystem::path& gameFolder,
                                        const std::filesystem::path& memoryCards, bool headless, GamePathText paths) {
    const auto text = [paths](const std::filesystem::path& path) {
        return paths == GamePathText::Quoted ? wrapInQuotes(path) : path.wstring();
    };
    std::vector<std::wstring> arguments{text(gameExecutablePath(gameFolder)),
                                        L"--no-launcher",
                                        L"--game",
                                        text(gameConfigPath(installation)),
                                        L"--disc",
                                        text(cueSheetPath(installation)),
                                        L"--memcard-dir",
                                        text(memoryCards)};
    if (headless) arguments.emplace_back(L"--headless");
    return arguments;
}

}  // namespace quellmark
