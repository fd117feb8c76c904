#include "launcher/settings/key_bindings.h"

#include <gtest/gtest.h>

#include "common/files.h"
#include "common/text.h"
#include "launcher/settings/line_file.h"
#include "tests/support/error_message.h"
#include "tests/support/test_folder.h"
#include "tests/support/unreadable_file.h"

namespace quellmark::launcher {
namespace {

using testing::errorMessage;
using testing::UnreadableFile;
using testing::TestFolder;

constexpr int upRow = 0, downRow = 1, leftRow = 2, crossRow = 6, startRow = 12, selectRow = 13;

class KeyBindingsTest : public ::testing::Test {
protected:
    std::string& slot(int row, int index) { return bindings.slots[static_cast<size_t>(row)][static_cast<size_t>(index)]; }
    void writeBindings(const std::string& bytes) { writeFileAtomic(keyBindingsPath(game()), bytes); }
    std::optional<std::string> fileValue(const char* id) {
        return getIniValue(readLines(keyBindingsPath(game())), "player1", id);
    }
    std::filesystem::path game() const { return folder / L"game"; }
    // Starts a capture for one slot, as a click on it does.
    void captureInto(int row, int index) {
        capture.selectedBindingRow = row;
        capture.selectedBindingSlot = index;
        capture.captureActive = true;
    }

    TestFolder folder;
    KeyBindings bindings;
    KeyCapture capture;
};

TEST_F(KeyBindingsTest, LoadSplitsAtTheFirstComma) {
    writeBindings(
        "; layout\r\n"
        "[player1]\r\n"
        "up = W, Up\r\n"
        "down = \"S\"\r\n"
        "cross = Mouse1 , Space, Return\r\n"
        "start = Escape,\r\n"
        "select = \r\n"
        "[player2]\r\n"
        "left = A\r\n");
    loadKeyBindings(bindings, game());
    EXPECT_EQ(bindings.slots[upRow], (std::array<std::string, 2>{"W", "Up"}));
    EXPECT_EQ(bindings.slots[downRow], (std::array<std::string, 2>{"S", "None"}));
    EXPECT_EQ(bindings.slots[crossRow], (std::array<std::string, 2>{"Mouse1", "Space, Return"}));
    EXPECT_EQ(bindings.slots[startRow], (std::array<std::string, 2>{"Escape", ""}));
    EXPECT_EQ(bindings.slots[selectRow], (std::array<std::string, 2>{"", "None"}));
    EXPECT_EQ(bindings.slots[leftRow], (std::array<std::string, 2>{"None", "None"}));

    // A missing file unbinds everything that was loaded before.
    std::filesystem::remove(keyBindingsPath(game()));
    loadKeyBindings(bindings, game());
    for (const auto& row : bindings.slots) EXPECT_EQ(row, (std::array<std::string, 2>{"None", "None"}));
}

TEST_F(KeyBindingsTest, SaveWritesAlternatesOnlyWhenBound) {
    writeBindings("# mine\n[player1]\nup = \"W\"\nextra = 1\n[other]\nup = X\n");
    loadKeyBindings(bindings, game());
    slot(downRow, 0) = "None";
    slot(downRow, 1) = "S";
    slot(leftRow, 0) = "A";
    slot(leftRow, 1) = "none";  // only exactly "None" counts as unbound when writing
    saveKeyBindings(bindings, game());
    EXPECT_EQ(fileValue("up"), "W");
    EXPECT_EQ(fileValue("down"), "None, S");
    EXPECT_EQ(fileValue("left"), "A, none");
    EXPECT_EQ(fileValue("select"), "None");
    const LineFile lines = readLines(keyBindingsPath(game()));
    EXPECT_EQ(lines[0], "# mine");
    EXPECT_EQ(lines[2], "up = W");
    EXPECT_EQ(getIniValue(lines, "player1", "extra"), "1");
    EXPECT_EQ(getIniValue(lines, "other", "up"), "X");
    EXPECT_EQ(lines.size(), 19u);
}

// Notepad may save the file with a UTF-8 byte-order mark before "[player1]".
TEST_F(KeyBindingsTest, FileWithAByteOrderMarkKeepsItsSection) {
    writeBindings("\xEF\xBB\xBF[player1]\r\nup = W, Up\r\ncross = Space\r\n");
    loadKeyBindings(bindings, game());
    EXPECT_EQ(bindings.slots[upRow], (std::array<std::string, 2>{"W", "Up"}));
    EXPECT_EQ(bindings.slots[crossRow], (std::array<std::string, 2>{"Space", "None"}));

    clearBindingSlot(bindings, upRow, 1, game());
    const std::string bytes = readFileBytes(keyBindingsPath(game()));
    EXPECT_TRUE(bytes.starts_with("\xEF\xBB\xBF[player1]\n")) << bytes;
    EXPECT_EQ(bytes.find("[player1]"), bytes.rfind("[player1]")) << bytes;
    EXPECT_EQ(fileValue("up"), "W");
    EXPECT_EQ(fileValue("cross"), "Space");
}

// A save that cannot read the file must not write a file of its own in its place.
TEST_F(KeyBindingsTest, UnreadableFileIsNotReplacedBySaving) {
    std::filesystem::create_directories(game());
    const auto path = keyBindingsPath(game());
    const UnreadableFile file(path);
    ASSERT_TRUE(file.ok());
    const std::string unreadable = "Cannot read " + pathToUtf8(path);
    EXPECT_EQ(errorMessage([&] { loadKeyBindings(bindings, game()); }), unreadable);
    EXPECT_EQ(errorMessage([&] { saveKeyBindings(bindings, game()); }), unreadable);
    clearBindingSlot(bindings, upRow, 0, game());  // fails quietly, kept in memory
    EXPECT_EQ(slot(upRow, 0), "None");
    EXPECT_EQ(errorMessage([&] { readFileBytes(path); }), unreadable);  // still the same file
}

TEST_F(KeyBindingsTest, CapturedNameMovesToTheSelectedSlot) {
    writeBindings("[player1]\nup = W, Up\ndown = S, w\nleft = A, Space\n");
    loadKeyBindings(bindings, game());

    // "W" leaves both its holders, whatever their case, and lands in the selected slot.
    captureInto(leftRow, 0);
    EXPECT_TRUE(assignCapturedKey(bindings, capture, "W", game()));
    EXPECT_FALSE(capture.captureActive);
    EXPECT_EQ(bindings.slots[upRow], (std::array<std::string, 2>{"None", "Up"}));
    EXPECT_EQ(bindings.slots[downRow], (std::array<std::string, 2>{"S", "None"}));
    EXPECT_EQ(bindings.slots[leftRow], (std::array<std::string, 2>{"W", "Space"}));
    EXPECT_EQ(fileValue("left"), "W, Space");
    EXPECT_EQ(fileValue("up"), "None, Up");

    // The row's own alternate moves to its primary.
    captureInto(leftRow, 0);
    assignCapturedKey(bindings, capture, "space", game());
    EXPECT_EQ(bindings.slots[leftRow], (std::array<std::string, 2>{"space", "None"}));
    EXPECT_EQ(fileValue("left"), "space");

    // "None" unbinds only the selected slot, even where others hold "None".
    captureInto(upRow, 1);
    assignCapturedKey(bindings, capture, "None", game());
    EXPECT_EQ(bindings.slots[upRow], (std::array<std::string, 2>{"None", "None"}));
    EXPECT_EQ(bindings.slots[downRow], (std::array<std::string, 2>{"S", "None"}));
}

TEST_F(KeyBindingsTest, NothingChangesWithoutACaptureOrAName) {
    writeBindings("[player1]\nup = W\n");
    loadKeyBindings(bindings, game());
    capture.selectedBindingRow = downRow;
    EXPECT_FALSE(assignCapturedKey(bindings, capture, "W", game()));
    EXPECT_EQ(slot(upRow, 0), "W");

    captureInto(downRow, 0);
    EXPECT_TRUE(assignCapturedKey(bindings, capture, "", game()));
    EXPECT_FALSE(capture.captureActive);
    EXPECT_EQ(slot(downRow, 0), "None");
    EXPECT_EQ(readFileBytes(keyBindingsPath(game())), "[player1]\nup = W\n");
}

TEST_F(KeyBindingsTest, FailedSavesKeepTheChangeInMemory) {
    // A file where the game folder should be: nothing can be written below it.
    writeFileAtomic(game(), "not a folder");
    loadKeyBindings(bindings, game());
    captureInto(crossRow, 1);
    EXPECT_TRUE(assignCapturedKey(bindings, capture, "Mouse3", game()));
    EXPECT_EQ(slot(crossRow, 1), "Mouse3");
    clearBindingSlot(bindings, crossRow, 1, game());
    EXPECT_EQ(slot(crossRow, 1), "None");
}

TEST_F(KeyBindingsTest, ClearingASlotSavesAtOnce) {
    writeBindings("[player1]\nstart = Return, Space\n");
    loadKeyBindings(bindings, game());
    clearBindingSlot(bindings, startRow, 0, game());
    EXPECT_EQ(fileValue("start"), "None, Space");
    clearBindingSlot(bindings, startRow, 1, game());
    EXPECT_EQ(fileValue("start"), "None");
}

TEST_F(KeyBindingsTest, DefaultLayoutReplacesTheUserFile) {
    const std::filesystem::path installation = folder.path();
    writeBindings("[player1]\nup = Z\n");
    loadKeyBindings(bindings, game());

    // Without a default file the user's bindings stay.
    restoreDefaultLayout(bindings, installation, game());
    EXPECT_EQ(slot(upRow, 0), "Z");
    EXPECT_EQ(readFileBytes(keyBindingsPath(game())), "[player1]\nup = Z\n");

    writeFileAtomic(defaultKeyLayoutPath(installation), "[player1]\r\nup = W, Up\r\ndown = S\r\n");
    EXPECT_EQ(defaultKeyLayoutPath(installation), installation / L"kit" / L"defaults" / L"keybinds.ini");
    restoreDefaultLayout(bindings, installation, game());
    EXPECT_EQ(readFileBytes(keyBindingsPath(game())), "[player1]\r\nup = W, Up\r\ndown = S\r\n");
    EXPECT_EQ(bindings.slots[upRow], (std::array<std::string, 2>{"W", "Up"}));
    EXPECT_EQ(bindings.slots[downRow], (std::array<std::string, 2>{"S", "None"}));
}

TEST(KeyActionTest, FourteenActionsInPageOrder) {
    std::string ids;
    for (const KeyAction& action : keyActions) ids += std::string(action.id) + " ";
    EXPECT_EQ(ids, "up down left right l2 r2 cross square circle triangle l1 r1 start select ");
    EXPECT_STREQ(keyActions[6].label, L"Fire / confirm");
    EXPECT_STREQ(keyActions[10].label, L"Weapon list (hold)");
    EXPECT_STREQ(keyActions[12].consoleButton, L"Start");
}

}  // namespace
}  // namespace quellmark::launcher
