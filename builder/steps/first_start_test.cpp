#include "builder/steps/first_start.h"

#include <gtest/gtest.h>

#include "builder/steps/base64.h"
#include "builder/steps/crc32.h"

namespace quellmark::builder {
namespace {

TEST(FirstStartTest, KeepsOnlyWantedPagesAndTheLaterCopy) {
    const std::string wantedPage = "kernel page one";
    const std::string otherPage = "not asked for";
    const std::string crc = crc32Hex(wantedPage);
    PageMap pages{{crc, "stale"}};
    const JsonValue document = parseJsonDocument(R"([{"bytes_b64": ")" + base64Encode(otherPage) +
                                                 R"(", "addr": 1}, {"bytes_b64": ")" + base64Encode(wantedPage) + R"("}])");
    takeWantedPages(document, {crc}, pages);
    EXPECT_EQ(pages, (PageMap{{crc, wantedPage}}));
}

TEST(FirstStartTest, AMalformedElementKeepsThePagesBeforeIt) {
    const std::string page = "kernel page one";
    PageMap pages;
    const JsonValue document =
        parseJsonDocument(R"([{"bytes_b64": ")" + base64Encode(page) + R"("}, {"bytes": ""}, {"bytes_b64": "QQ=="}])");
    EXPECT_ANY_THROW(takeWantedPages(document, {crc32Hex(page), crc32Hex("A")}, pages));
    EXPECT_EQ(pages, (PageMap{{crc32Hex(page), page}}));
}

TEST(FirstStartTest, WantedTextsMatchOnlyInUpperCase) {
    const std::string page(64, '\x5A');
    std::string lower = crc32Hex(page);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    ASSERT_NE(lower, crc32Hex(page));
    PageMap pages;
    takeWantedPages(parseJsonDocument(R"([{"bytes_b64": ")" + base64Encode(page) + R"("}])"), {lower}, pages);
    EXPECT_TRUE(pages.empty());
}

}  // namespace
}  // namespace quellmark::builder
