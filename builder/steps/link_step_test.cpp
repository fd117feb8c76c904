#include "builder/steps/link_step.h"

#include <gtest/gtest.h>

#include "tests/support/error_message.h"

namespace quellmark::builder {
namespace {

using testing::errorMessage;

TEST(LinkStepTest, ResponsePathsUseForwardSlashesInQuotes) {
    EXPECT_EQ(quoteResponsePath(L"C:\\My Games\\work\\obj\\main.o"), L"\"C:/My Games/work/obj/main.o\"");
    EXPECT_EQ(quoteResponsePath(L"C:\\kit\\lib/x \"y\".a"), L"\"C:/kit/lib/x \"y\".a\"");
}

TEST(LinkStepTest, ResponseTextListsInputsThenLibsOnePerLine) {
    const JsonValue link = parseJsonDocument(R"({
        "inputs": ["@main.o", "@sub/part.o", "runtime/crt.o"],
        "libs": ["-lgdi32", "runtime/lib/libpsx.a", "-Wl,--gc-sections"],
        "args": [], "normalized_sha256": ""})");
    EXPECT_EQ(buildResponseText(L"C:\\Q\\kit", L"C:\\Q\\work", link),
              L"\"C:/Q/work/obj/main.o\"\n"
              L"\"C:/Q/work/obj/sub/part.o\"\n"
              L"\"C:/Q/kit/runtime/crt.o\"\n"
              L"-lgdi32\n"
              L"\"C:/Q/kit/runtime/lib/libpsx.a\"\n"
              L"-Wl,--gc-sections\n");
}

TEST(LinkStepTest, ResponseTextNeedsStringsAndBothLists) {
    EXPECT_EQ(errorMessage([] { buildResponseText(L"k", L"w", parseJsonDocument(R"({"inputs": []})")); }),
              "Missing field: libs");
    EXPECT_EQ(errorMessage([] { buildResponseText(L"k", L"w", parseJsonDocument(R"({"inputs": [1], "libs": []})")); }),
              "Expected a string");
    EXPECT_EQ(buildResponseText(L"k", L"w", parseJsonDocument(R"({"inputs": [], "libs": []})")), L"");
}

}  // namespace
}  // namespace quellmark::builder
