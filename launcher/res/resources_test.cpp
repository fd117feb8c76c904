// The icon group, manifest and version block compiled into QuellmarkLauncher.exe.
#include <windows.h>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "common/text.h"
#include "quellmark_version.h"

namespace {

#pragma pack(push, 2)
struct IconGroupHeader {
    WORD reserved;
    WORD type;
    WORD count;
};
struct IconGroupEntry {
    BYTE width;
    BYTE height;
    BYTE colours;
    BYTE reserved;
    WORD planes;
    WORD bitCount;
    DWORD bytes;
    WORD id;
};
#pragma pack(pop)

// The four numbers of the file version, and the same version as people read
// it: "X.Y.Z-rc.N" is X.Y.Z.N, a final "X.Y.Z" is X.Y.Z.0.
constexpr WORD fileVersion[] = {QUELLMARK_FILE_VERSION};

std::string fileVersionDotted() {
    return std::to_string(fileVersion[0]) + "." + std::to_string(fileVersion[1]) + "." +
           std::to_string(fileVersion[2]) + "." + std::to_string(fileVersion[3]);
}

TEST(VersionTest, FileVersionNumbersMatchTheVersionText) {
    std::string text = std::to_string(fileVersion[0]) + "." + std::to_string(fileVersion[1]) + "." +
                       std::to_string(fileVersion[2]);
    if (fileVersion[3] != 0) text += "-rc." + std::to_string(fileVersion[3]);
    EXPECT_EQ(text, quellmark::releaseVersion);
}

class ResourcesTest : public ::testing::Test {
protected:
    void SetUp() override {
        module = LoadLibraryExW(QUELLMARK_QUELLMARKLAUNCHER_EXE, nullptr,
                                LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        ASSERT_NE(module, nullptr);
    }
    void TearDown() override {
        if (module != nullptr) FreeLibrary(module);
    }
    std::string resource(LPCWSTR name, LPCWSTR type) const {
        HRSRC found = FindResourceW(module, name, type);
        if (found == nullptr) return {};
        const auto* data = static_cast<const char*>(LockResource(LoadResource(module, found)));
        return std::string(data, SizeofResource(module, found));
    }
    HMODULE module = nullptr;
};

TEST_F(ResourcesTest, IconGroupOneHoldsSixSizes) {
    const std::string group = resource(MAKEINTRESOURCEW(1), RT_GROUP_ICON);
    ASSERT_GE(group.size(), sizeof(IconGroupHeader));
    const auto* header = reinterpret_cast<const IconGroupHeader*>(group.data());
    ASSERT_EQ(header->count, 6);
    std::set<int> sizes;
    for (WORD i = 0; i < header->count; ++i) {
        const auto* entry = reinterpret_cast<const IconGroupEntry*>(group.data() + sizeof(IconGroupHeader)) + i;
        sizes.insert(entry->width == 0 ? 256 : entry->width);
        EXPECT_FALSE(resource(MAKEINTRESOURCEW(entry->id), RT_ICON).empty());
    }
    EXPECT_EQ(sizes, (std::set<int>{16, 32, 48, 64, 128, 256}));
}

TEST_F(ResourcesTest, ManifestAsksForPerMonitorDpiAndLongPaths) {
    const std::string manifest = resource(MAKEINTRESOURCEW(1), RT_MANIFEST);
    const std::string version = "version=\"" + fileVersionDotted() + "\"";
    for (const char* part : {"name=\"QuellmarkVantorel.Launcher\"", version.c_str(),
                             "processorArchitecture=\"amd64\"", "level=\"asInvoker\"", ">PerMonitorV2<",
                             "<longPathAware", ">true</longPathAware>",
                             "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"}) {
        EXPECT_NE(manifest.find(part), std::string::npos) << part;
    }
}

TEST_F(ResourcesTest, VersionBlockNamesTheLauncher) {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(QUELLMARK_QUELLMARKLAUNCHER_EXE, &ignored);
    ASSERT_GT(size, 0u);
    std::vector<char> block(size);
    ASSERT_TRUE(GetFileVersionInfoW(QUELLMARK_QUELLMARKLAUNCHER_EXE, 0, size, block.data()));
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    const DWORD high = MAKELONG(fileVersion[1], fileVersion[0]);
    const DWORD low = MAKELONG(fileVersion[3], fileVersion[2]);
    EXPECT_EQ(fixed->dwFileVersionMS, high);
    EXPECT_EQ(fixed->dwFileVersionLS, low);
    EXPECT_EQ(fixed->dwProductVersionMS, high);
    EXPECT_EQ(fixed->dwProductVersionLS, low);
    const std::wstring version = quellmark::utf8ToWide(quellmark::releaseVersion);
    const std::pair<const wchar_t*, std::wstring> strings[] = {
        {L"FileDescription", L"Quellmark Vantorel Launcher"},
        {L"ProductName", L"Quellmark Vantorel"},
        {L"OriginalFilename", L"QuellmarkLauncher.exe"},
        {L"FileVersion", version},
        {L"ProductVersion", version},
    };
    for (const auto& [name, expected] : strings) {
        wchar_t* value = nullptr;
        const std::wstring path = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
        ASSERT_TRUE(VerQueryValueW(block.data(), path.c_str(), reinterpret_cast<void**>(&value), &length)) << name;
        EXPECT_EQ(std::wstring(value), expected);
    }
}

}  // namespace
