#include "common/build_protocol.h"

#include <gtest/gtest.h>

namespace quellmark {
namespace {

// What the builder writes is what the launcher reads back, byte for byte.
TEST(BuildProtocolTest, WrittenLinesReadBackUnchanged) {
    const std::pair<std::string, BuildLine> cases[] = {
        {progressLine(0, "Preparing"), {0, "Preparing"}},
        {progressLine(100, "Quellmark is ready"), {100, "Quellmark is ready"}},
        {progressLine(76, " two blanks"), {76, " two blanks"}},
        {progressLine(42, ""), {42, ""}},
        {errorLine("The disc image is not the tested release"), {-1, "The disc image is not the tested release"}},
        {errorLine("Gr\xc3\xbc\xc3\x9f" "e 50%"), {-1, "Gr\xc3\xbc\xc3\x9f" "e 50%"}},
        {errorLine("PROGRESS 5 inside an error"), {-1, "PROGRESS 5 inside an error"}},
    };
    for (const auto& [line, expected] : cases) EXPECT_EQ(parseBuildLine(line + "\r"), expected) << line;
    EXPECT_EQ(progressLine(13, "Compiling"), "PROGRESS 13 Compiling");
    EXPECT_EQ(errorLine("Link failed"), "ERROR Link failed");
}

}  // namespace
}  // namespace quellmark
