// The manifests compiled into the programs, read back from the built .exe
// files. Every program must be long-path aware and declare Windows 10 and
// later: without its own manifest a console program is held to 260
// characters even where Windows' long-path switch is on, and a deep
// installation folder fails part-way through a build or an import.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

std::string manifestOf(const wchar_t* program) {
    const HMODULE module = LoadLibraryExW(program, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (module == nullptr) return {};
    std::string manifest;
    if (const HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(1), RT_MANIFEST)) {
        const auto* data = static_cast<const char*>(LockResource(LoadResource(module, found)));
        manifest.assign(data, SizeofResource(module, found));
    }
    FreeLibrary(module);
    return manifest;
}

struct Program {
    const wchar_t* path;
    const char* assemblyName;
};

const Program programs[] = {
    {QUELLMARK_QUELLMARKLAUNCHER_EXE, "QuellmarkVantorel.Launcher"},
    {QUELLMARK_QUELLMARKBUILDER_EXE, "QuellmarkVantorel.Builder"},
    {QUELLMARK_QUELLMARKDISCIMPORT_EXE, "QuellmarkVantorel.DiscImport"},
};

TEST(ProgramManifestsTest, EveryProgramIsLongPathAwareAndDeclaresWindows10) {
    for (const Program& program : programs) {
        SCOPED_TRACE(std::filesystem::path(program.path).filename().string());
        const std::string manifest = manifestOf(program.path);
        ASSERT_FALSE(manifest.empty()) << "no manifest resource";
        const std::string name = std::string("name=\"") + program.assemblyName + "\"";
        for (const char* part : {name.c_str(), "processorArchitecture=\"amd64\"", "level=\"asInvoker\"",
                                 "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",
                                 "<longPathAware xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">"
                                 "true</longPathAware>"}) {
            EXPECT_NE(manifest.find(part), std::string::npos) << part;
        }
    }
}

// The builder and the import ask GetACP which code page the toolchain reads
// paths in (a folder that does not fit it gets its short name). A UTF-8
// active code page declared for them would answer for them, not for the tools.
TEST(ProgramManifestsTest, NoProgramChangesItsActiveCodePage) {
    for (const Program& program : programs) {
        SCOPED_TRACE(std::filesystem::path(program.path).filename().string());
        const std::string manifest = manifestOf(program.path);
        ASSERT_FALSE(manifest.empty());
        EXPECT_EQ(manifest.find("activeCodePage"), std::string::npos);
    }
}

}  // namespace
