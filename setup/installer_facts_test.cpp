#include "setup/installer_facts.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/files.h"
#include "tests/support/test_folder.h"

namespace quellmark::setup {
namespace {

namespace fs = std::filesystem;

// The deepest path counts the payload's own files and what the payload's
// kit has a build write, whichever is longer.
TEST(InstallerFactsTest, TheDeepestPathIsTheLongestOfThePayloadAndTheBuild) {
    testing::TestFolder payload;
    fs::create_directories(payload / L"kit");
    writeFileAtomic(payload / L"kit" / L"recipe.json",
                    R"({"compile": {"units": [{"source": "s.c", "object": "s.o"}]},
                        "kernel": {"cache_dir": "c", "captures": [{"file": "k.json"}], "modules": ["m.dll"], "files": {}}})");
    const std::wstring build = deepestInstalledPath(payload.path());
    EXPECT_EQ(build.find(L'/'), std::wstring::npos);
    const std::wstring deep = L"kit\\" + std::wstring(build.size() + 10, L'x');
    fs::create_directories((payload / deep).parent_path());
    writeFileAtomic(payload / deep, "x");
    EXPECT_EQ(deepestInstalledPath(payload.path()), deep);
    EXPECT_EQ(payloadFiles(payload.path()), (std::vector<std::wstring>{L"kit\\recipe.json", deep}));
}

TEST(InstallerFactsTest, TheHeaderEscapesForNsisAndListsEveryDiscForm) {
    EXPECT_EQ(nsisHeader({{"A", "C:\\$x \"y\""}}).substr(nsisHeader({}).size()), "!define A \"C:\\$$x $\\\"y$\\\"\"\n");
    EXPECT_EQ(discImageFilterPatterns().substr(0, 12), "*.cue;*.bin;");
    for (const char* form : {".ccd", ".img", ".mds", ".mdf", ".nrg"})
        EXPECT_NE(discImageFilterName().find(form), std::string::npos) << form;
}

}  // namespace
}  // namespace quellmark::setup
