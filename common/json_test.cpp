#include "common/json.h"

#include <gtest/gtest.h>

#include "tests/support/error_message.h"

namespace quellmark {
namespace {

using testing::errorMessage;

TEST(JsonTest, ReaderErrorsCarryExactMessages) {
    const std::pair<std::string, std::string> cases[] = {
        {"", "Unexpected end of JSON"},
        {" \t\r\n", "Unexpected end of JSON"},
        {"{\"a\": 1,}", "Malformed JSON: expected \""},
        {"[1 2]", "Malformed JSON: expected ]"},
        {"{\"a\" 1}", "Malformed JSON: expected :"},
        {"{\"a\": 1} x", "Trailing data in JSON"},
        {"[truex]", "Malformed JSON: expected ]"},
        {"[-]", "stod"},
        {"1e999", "stod"},
        {"@", "Malformed JSON value"},
        {"\"abc", "Unterminated JSON string"},
        {"\"abc\\", "Unterminated JSON string"},
        {"\"\\u12\"", "Malformed JSON escape"},
        {"\"\\uzzzz\"", "stoul"},
        {"{\"a\": [1, {\"b\": }]}", "Malformed JSON value"},
    };
    for (const auto& [text, message] : cases) {
        EXPECT_EQ(errorMessage([&] { parseJsonDocument(text); }), message) << text;
    }
}

TEST(JsonTest, ConversionErrorsKeepTheirStandardTypes) {
    EXPECT_THROW(parseJsonDocument("-"), std::invalid_argument);
    EXPECT_THROW(parseJsonDocument("1e999"), std::out_of_range);
    EXPECT_THROW(asInteger(parseJsonDocument("99999999999999999999")), std::out_of_range);
    EXPECT_THROW(asInteger(parseJsonDocument("-.5")), std::invalid_argument);
}

TEST(JsonTest, ParsesStructureInDocumentOrder) {
    const JsonValue value = parseJsonDocument("{ \"k\": 1, \"list\": [ ], \"o\": { }, \"k\": 2, \"t\": true, "
                                              "\"f\": false, \"n\": null }\r\n");
    ASSERT_EQ(value.kind, JsonValue::Kind::Object);
    ASSERT_EQ(value.members.size(), 7u);
    EXPECT_EQ(value.members[3].first, "k");
    EXPECT_EQ(member(value, "k").text, "1");  // duplicates are kept; the first one wins
    EXPECT_TRUE(member(value, "list").items.empty());
    EXPECT_EQ(member(value, "list").kind, JsonValue::Kind::Array);
    EXPECT_TRUE(member(value, "o").members.empty());
    EXPECT_TRUE(member(value, "t").flag);
    EXPECT_EQ(member(value, "f").kind, JsonValue::Kind::Boolean);
    EXPECT_FALSE(member(value, "f").flag);
    EXPECT_EQ(member(value, "n").kind, JsonValue::Kind::Null);
}

TEST(JsonTest, LiteralsAndNumbersAreReadLeniently) {
    size_t position = 0;
    EXPECT_TRUE(parseJsonValue("trueX", position).flag);
    EXPECT_EQ(position, 4u);
    const JsonValue number = parseJsonDocument("1-2");
    EXPECT_EQ(number.text, "1-2");
    EXPECT_EQ(number.number, 1.0);
}

TEST(JsonTest, StringEscapes) {
    EXPECT_EQ(asString(parseJsonDocument(R"("\ud83d\ude00")")), "\xF0\x9F\x98\x80");
    EXPECT_EQ(asString(parseJsonDocument(R"("\ud83d")")), "\xED\xA0\xBD");
    EXPECT_EQ(asString(parseJsonDocument(R"("\b\f\n\r\t\"\\\/\x\u00e9")")), "\b\f\n\r\t\"\\/x\xC3\xA9");
    EXPECT_EQ(asString(parseJsonDocument("\"raw\x01\xC3\xA9\"")), "raw\x01\xC3\xA9");
}

TEST(JsonTest, Accessors) {
    const JsonValue value = parseJsonDocument(R"({"big": 9007199254740993, "f": 12.9, "e": 1e3, "s": "x"})");
    EXPECT_EQ(asInteger(member(value, "big")), 9007199254740993LL);
    EXPECT_EQ(asInteger(member(value, "f")), 12);
    EXPECT_EQ(asInteger(member(value, "e")), 1);
    EXPECT_EQ(asString(member(value, "s")), "x");
    EXPECT_EQ(errorMessage([&] { member(value, "missing"); }), "Missing field: missing");
    EXPECT_EQ(findMember(value, "s"), &member(value, "s"));
    EXPECT_EQ(findMember(value, "missing"), nullptr);
    EXPECT_EQ(findMember(member(value, "s"), "x"), nullptr);
    EXPECT_EQ(errorMessage([&] { member(member(value, "s"), "x"); }), "Missing field: x");
    EXPECT_EQ(errorMessage([&] { asString(member(value, "f")); }), "Expected a string");
    EXPECT_EQ(errorMessage([&] { asInteger(member(value, "s")); }), "Expected a number");
    const JsonValue shapes = parseJsonDocument(R"({"list": [1], "object": {"k": 1}, "empty": []})");
    EXPECT_EQ(asArray(member(shapes, "list")).size(), 1u);
    EXPECT_EQ(asObject(member(shapes, "object")).members.size(), 1u);
    for (const char* wrong : {"list", "empty"}) {
        EXPECT_EQ(errorMessage([&] { asObject(member(shapes, wrong)); }), "Expected an object") << wrong;
    }
    EXPECT_EQ(errorMessage([&] { asArray(member(shapes, "object")); }), "Expected an array");
    EXPECT_EQ(errorMessage([&] { asArray(member(value, "s")); }), "Expected an array");
}

TEST(JsonTest, NestingIsLimitedSoHostileInputCannotExhaustTheStack) {
    const auto nested = [](size_t depth, char open, char close) {
        std::string text(depth, open);
        if (open == '{') {
            text.clear();
            for (size_t i = 0; i < depth; ++i) text += "{\"k\":";
            text += "1";
        }
        return text + std::string(depth, close);
    };
    EXPECT_NO_THROW(parseJsonDocument(nested(512, '[', ']')));
    EXPECT_NO_THROW(parseJsonDocument(nested(512, '{', '}')));
    EXPECT_EQ(errorMessage([&] { parseJsonDocument(nested(513, '[', ']')); }), "JSON nested too deeply");
    EXPECT_EQ(errorMessage([&] { parseJsonDocument(nested(513, '{', '}')); }), "JSON nested too deeply");
    EXPECT_EQ(errorMessage([&] { parseJsonDocument(std::string(200000, '[')); }), "JSON nested too deeply");
}

TEST(JsonTest, QuotesAndWrites) {
    EXPECT_EQ(jsonQuote("a\x01\xC3\xA9"), "\"a\\u0001\xC3\xA9\"");
    EXPECT_EQ(jsonQuote("\t\n\r\"\\/\x7F\x1b"), "\"\\t\\n\\r\\\"\\\\/\x7F\\u001b\"");
    const std::string text = R"({"a": [1.50, true, null, "x"], "b": {}, "c": [], "a": -0})";
    EXPECT_EQ(writeJson(parseJsonDocument(text)), text);
    EXPECT_EQ(writeJson(parseJsonDocument(" { \"k\" :1e3 , \"l\":[ ] } ")), R"({"k": 1e3, "l": []})");
}

}  // namespace
}  // namespace quellmark
