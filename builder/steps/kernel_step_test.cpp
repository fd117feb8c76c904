#include "builder/steps/kernel_step.h"

#include <gtest/gtest.h>

#include "builder/steps/base64.h"
#include "builder/steps/crc32.h"
#include "tests/support/error_message.h"

namespace quellmark::builder {
namespace {

using testing::errorMessage;

const std::string captured = "ABCDEFGH";
const std::string openbios = "0123456789";

class CaptureTextTest : public ::testing::Test {
protected:
    std::string build(const std::string& captureJson) {
        return buildCaptureText(parseJsonDocument(captureJson), pages, openbios);
    }
    std::string record(const std::string& restores, const std::string& crc, const std::string& fields) {
        return R"({"page": ")" + crc32Hex(captured) + R"(", "restore": [)" + restores + R"(], "crc32": ")" + crc +
               R"(", "fields": )" + fields + "}";
    }

    PageMap pages{{crc32Hex(captured), captured}};
};

TEST_F(CaptureTextTest, RestoresRangesFromOpenBiosAndFillsEveryBytesMember) {
    const std::string restored = "AB345FG9";  // offset 2 <- 3..5, then offset 7 <- 9
    const std::string b64 = base64Encode(restored);
    const std::string text = build(R"({"records": [)" +
                                   record(R"({"offset": 2, "openbios_offset": 3, "length": 3},
                                             {"offset": 7, "openbios_offset": 9, "length": 1})",
                                          crc32Hex(restored),
                                          R"({"addr": 2048, "bytes_b64": null, "name": "k\u00e9", "bytes_b64": 1})") +
                                   ", " + record("", crc32Hex(captured), R"({"raw": true})") + "]}");
    EXPECT_EQ(text, R"([{"addr": 2048, "bytes_b64": ")" + b64 + R"(", "name": "k)" + "\xC3\xA9" + R"(", "bytes_b64": ")" +
                        b64 + R"("}, {"raw": true}])");
}

TEST_F(CaptureTextTest, EmptyRecordsAndEmptyRangesChangeNothing) {
    EXPECT_EQ(build(R"({"records": []})"), "[]");
    const std::string atTheEnd = R"({"offset": 8, "openbios_offset": 10, "length": 0})";
    EXPECT_EQ(build(R"({"records": [)" + record(atTheEnd, crc32Hex(captured), R"({"bytes_b64": ""})") + "]}"),
              R"([{"bytes_b64": ")" + base64Encode(captured) + R"("}])");
}

TEST_F(CaptureTextTest, RejectsRangesOutsideThePageOrTheImageAndChangedPages) {
    const std::pair<std::string, std::string> cases[] = {
        {R"({"offset": 6, "openbios_offset": 0, "length": 3})", "Invalid kernel recipe."},
        {R"({"offset": 0, "openbios_offset": 8, "length": 3})", "Invalid kernel recipe."},
        {R"({"offset": -1, "openbios_offset": 0, "length": 1})", "Invalid kernel recipe."},
        {R"({"offset": 0, "openbios_offset": 0, "length": -1})", "Invalid kernel recipe."},
        {R"({"offset": 0, "openbios_offset": 0, "length": 1})", "A kernel page differs from the tested release."},
        {R"({"offset": 0, "openbios_offset": 0})", "Missing field: length"},
    };
    for (const auto& [restore, message] : cases) {
        EXPECT_EQ(errorMessage([&] { build(R"({"records": [)" + record(restore, crc32Hex(captured), "{}") + "]}"); }),
                  message)
            << restore;
    }
    EXPECT_EQ(errorMessage([&] { build(R"({"records": [)" + record("", crc32Hex(captured), "{}") + "]}"); }),
              "(no error)");
}

TEST_F(CaptureTextTest, APageTheFirstStartDidNotCollectIsAnError) {
    EXPECT_THROW(build(R"({"records": [{"page": "00000000", "restore": [], "crc32": "00000000", "fields": {}}]})"),
                 std::out_of_range);
}

}  // namespace
}  // namespace quellmark::builder
