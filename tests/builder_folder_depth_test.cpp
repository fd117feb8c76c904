// An installation folder exactly as deep as the build's tools allow: the
// build works there, and every path it wrote (each as it appeared, so a
// capture's ".tmp" and the first start's files too) stays within the limit
// that the builder and setup's folder page count with. One character deeper,
// the builder refuses before it changes anything.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>

#include "builder/written_paths.h"
#include "common/files.h"
#include "common/json.h"
#include "common/text.h"
#include "common/tool_path.h"
#include "tests/builder_run.h"
#include "tests/support/scanner_beside.h"
#include "tests/support/test_folder.h"
#include "tests/support/text_lines.h"

namespace quellmark::testing {
namespace {

namespace fs = std::filesystem;

fs::path deepestWritten(const KitInfo& kit) {
    return builder::deepestWrittenPath(parseJsonDocument(readFileBytes(kit.recipePath)));
}

// The installer's deepest path for a kit: its own deepest file or the
// builder's, whichever is longer.
size_t deepestBelow(const KitInfo& kit) {
    size_t deepest = deepestWritten(kit).native().size();
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(kit.root)) {
        deepest = std::max(deepest, entry.path().lexically_relative(kit.root).native().size());
    }
    return deepest;
}

// A folder inside parent whose own path is length characters long.
fs::path folderOfLength(const fs::path& parent, size_t length) {
    return parent / std::wstring(length - parent.native().size() - 1, L'q');
}

TEST(BuilderFolderDepthTest, AFolderAtExactlyTheLimitBuildsAndOneDeeperIsRefused) {
    TestFolder folder;
    const size_t deepest = deepestBelow(writeKit(folder / "probe"));
    const fs::path root = folderOfLength(folder.path(), longestToolFilePath - 1 - deepest);
    ASSERT_TRUE(longPathProblem(root, std::wstring(deepest, L'q')).empty());
    const KitInfo kit = writeKit(root);
    ASSERT_EQ(deepestBelow(kit), deepest);

    const fs::path seen = folder / "seen.txt";
    BuildRun run;
    {
        ScannerBeside lister(QUELLMARK_SCANNER_HELPER_EXE, L"list", root, 0, 0, seen);
        run = runBuilderOn(kit, {L"--keep-work"});
        Sleep(500);  // the last changes reach the list
    }
    ASSERT_EQ(run.process.exitCode, 0u) << run.process.output;
    // What the build wrote: the stand-ins' own traces in the kit are the tests'.
    std::vector<std::string> written;
    for (const std::string& path : linesOf(readFileBytes(seen))) {
        if (!path.starts_with(pathToUtf8(root / "kit") + "\\")) written.push_back(path);
    }
    const auto wrote = [&](const std::string& part) {
        return std::any_of(written.begin(), written.end(),
                           [&](const std::string& path) { return path.find(part) != std::string::npos; });
    };
    ASSERT_TRUE(wrote(".json.tmp")) << "a capture's temporary was not seen";
    ASSERT_TRUE(wrote("\\kernel-run\\")) << "the first start's files were not seen";
    for (const std::string& path : written) {
        EXPECT_LE(utf8ToWide(path).size(), longestToolFilePath) << path;
    }

    // Deeper by one than the builder's own list allows.
    const fs::path listed = deepestWritten(kit);
    const fs::path deeper = folderOfLength(folder.path(), longestToolFilePath - listed.native().size());
    fs::rename(root, deeper);
    KitInfo moved = kit;
    moved.root = deeper;
    const BuildRun refused = runBuilderOn(moved);
    EXPECT_EQ(refused.process.exitCode, 1u);
    EXPECT_EQ(refused.lines, (std::vector<std::string>{"ERROR " + longPathProblem(deeper, listed)}));
    EXPECT_TRUE(fs::exists(deeper / "work" / "kernel")) << "the refused build changed the folder";
}

}  // namespace
}  // namespace quellmark::testing
