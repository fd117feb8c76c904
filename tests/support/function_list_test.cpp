#include "tests/support/function_list.h"

#include <gtest/gtest.h>

#include "tests/support/psx_exe_writer.h"

namespace quellmark::testing {
namespace {

const std::string comments =
    "# Auto-scanned JAL targets (+ entry) from MAIN.EXE\r\n"
    "# entry=0x80010000 load=0x80010000 text_size=0x1000\r\n"
    "# First-pass only \xE2\x80\x94 add overlay / runtime discoveries as you decomp.\r\n";

std::string programWith(std::vector<std::pair<size_t, uint32_t>> words, uint32_t entry = 0x80010000,
                        size_t length = 0x1000, std::optional<uint32_t> textSize = 0x1000) {
    PsxProgram program;
    program.entry = entry;
    program.text.assign(length, '\0');
    for (const auto& [offset, word] : words) putWord(program.text, offset, word);
    program.textSize = textSize;
    return writePsxExe(program);
}

TEST(FunctionListTest, NoCallsGivesTheHeaderTheEntryAndTheExtraFile) {
    EXPECT_EQ(expectedFunctionList(programWith({}), "MAIN.EXE", "0x80011000\r\n"),
              comments + "0x80010000\r\n0x80011000\r\n\r\n");
    EXPECT_EQ(expectedFunctionList(programWith({}), "MAIN.EXE", ""), comments + "0x80010000\r\n\r\n");
}

TEST(FunctionListTest, OnlyCallsIntoTheTextAreListedOnceAndSorted) {
    const std::string program = programWith({
        {0x10, jalWord(0x80010800)},
        {0x14, jalWord(0x80010000)},  // the load address itself
        {0x18, jalWord(0x8000FFFC)},  // below the text
        {0x1C, jalWord(0x80011000)},  // one past the end
        {0x20, jalWord(0x80010800)},  // again
        {0x24, jalWord(0x80010FFC)},  // the last word
    });
    EXPECT_EQ(functionEntries(program), (std::vector<uint32_t>{0x80010000, 0x80010800, 0x80010FFC}));
}

TEST(FunctionListTest, TextIsCutToTheHeaderSizeAndToTheBytesPresent) {
    const std::vector<std::pair<size_t, uint32_t>> call{{0xC, jalWord(0x80010004)}};
    // A 14-byte text leaves the word at 0xC incomplete, even though the file holds it.
    EXPECT_EQ(functionEntries(programWith(call, 0x80010003, 0x10, 0x0E)), (std::vector<uint32_t>{0x80010000}));
    // A header size beyond the file scans the bytes that are there.
    const std::string longer = programWith(call, 0x80010003, 0x10, 0x1000);
    EXPECT_EQ(functionEntries(longer), (std::vector<uint32_t>{0x80010000, 0x80010004}));
    const std::string list = expectedFunctionList(longer, "A", "");
    EXPECT_NE(list.find("# entry=0x80010003 load=0x80010000 text_size=0x1000\r\n"), std::string::npos);
}

}  // namespace
}  // namespace quellmark::testing
