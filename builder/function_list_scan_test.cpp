#include "builder/function_list_scan.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tests/support/error_message.h"

namespace quellmark::builder {
namespace {

using testing::errorMessage;

const std::string dash = "\xE2\x80\x94";

std::string littleEndian(uint32_t value) {
    std::string bytes(4, '\0');
    for (size_t i = 0; i < 4; ++i) bytes[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    return bytes;
}

uint32_t jal(uint32_t target) { return (3u << 26) | ((target >> 2) & 0x03FFFFFFu); }

std::string psxExe(uint32_t entry, uint32_t load, uint32_t textSize, const std::vector<uint32_t>& words) {
    std::string program(2048, '\0');
    program.replace(0, 8, "PS-X EXE");
    program.replace(16, 4, littleEndian(entry));
    program.replace(24, 4, littleEndian(load));
    program.replace(28, 4, littleEndian(textSize));
    for (const uint32_t word : words) program += littleEndian(word);
    return program;
}

std::string header(const std::string& entryLine) {
    return "# Auto-scanned JAL targets (+ entry) from KQTR_041.70\r\n" + entryLine + "\r\n# First-pass only " + dash +
           " add overlay / runtime discoveries as you decomp.\r\n";
}

TEST(FunctionListTest, ListsEntryAndJumpTargetsInsideTheText) {
    const uint32_t load = 0x80010000;
    // Text of 0x20 bytes: 0x80010000 up to, not including, 0x80010020.
    const std::vector<uint32_t> words{
        jal(0x80010018),  // inside
        jal(load),        // exactly the load address (and the entry): listed once
        jal(0x8000FFFC),  // below the text
        jal(0x80010020),  // at load + n
        jal(0x8001001C),  // last word of the text
        0x27BDFFE8,       // not a JAL
        0x0C000000 | 2,   // JAL with top bits taken from its own address: 0x80000008, below the text
        0,
    };
    const std::string list = formatFunctionList(psxExe(load, load, 0x20, words), "KQTR_041.70", "0x80020000\r\n");
    EXPECT_EQ(list, header("# entry=0x80010000 load=0x80010000 text_size=0x20") +
                        "0x80010000\r\n0x80010018\r\n0x8001001C\r\n0x80020000\r\n\r\n");
}

TEST(FunctionListTest, WithoutJumpsOnlyTheEntryIsListedAndTheExtraFileFollowsUnchanged) {
    const std::string program = psxExe(0x80010003, 0x80010000, 0x1000, {0x27BDFFE8});
    EXPECT_EQ(formatFunctionList(program, "KQTR_041.70", "ABC"),
              header("# entry=0x80010003 load=0x80010000 text_size=0x1000") + "0x80010000\r\nABC\r\n");
    EXPECT_EQ(formatFunctionList(program, "KQTR_041.70", ""),
              header("# entry=0x80010003 load=0x80010000 text_size=0x1000") + "0x80010000\r\n\r\n");
}

TEST(FunctionListTest, ScansOnlyWholeWordsThatArePresent) {
    // The header claims 0x1000 bytes; 7 are present, the last three a cut-off JAL.
    std::string program = psxExe(0x80010000, 0x80010000, 0x1000, {jal(0x80010004)});
    program += littleEndian(jal(0x80010000 + 0x800)).substr(0, 3);
    const std::string list = formatFunctionList(program, "KQTR_041.70", "");
    EXPECT_EQ(list, header("# entry=0x80010000 load=0x80010000 text_size=0x1000") + "0x80010000\r\n0x80010004\r\n\r\n");

    // A header size below the bytes present cuts the scan: the second word is not text.
    const std::string shortText = psxExe(0x80010000, 0x80010000, 4, {jal(0x80010000), jal(0x80010000)});
    EXPECT_EQ(formatFunctionList(shortText, "KQTR_041.70", ""),
              header("# entry=0x80010000 load=0x80010000 text_size=0x4") + "0x80010000\r\n\r\n");
}

TEST(FunctionListTest, RejectsAFileThatIsNoPsxExe) {
    const std::string good = psxExe(0x80010000, 0x80010000, 0, {});
    std::string wrongMagic = good;
    wrongMagic[3] = 'Y';
    for (const std::string& program : {good.substr(0, 2047), wrongMagic, std::string()}) {
        EXPECT_EQ(errorMessage([&] { formatFunctionList(program, "x", ""); }), "The extracted program is not a PS-X EXE.");
    }
    EXPECT_EQ(errorMessage([&] { formatFunctionList(good, "x", ""); }), "(no error)");
}

}  // namespace
}  // namespace quellmark::builder
