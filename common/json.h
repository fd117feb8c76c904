// A small JSON reader and writer for the recipe, the build stamp and the
// files the kernel step writes. Numbers keep their source text, so large
// integers (file sizes) are read exactly and written back unchanged; object
// members keep document order and duplicates. Byte-level code: no <windows.h>.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace quellmark {

// One object member: key and value. Declared ahead of JsonValue and defined
// after it because a std::pair of the still incomplete JsonValue inside
// JsonValue is not accepted by every compiler and standard library.
struct JsonMember;

struct JsonValue {
    enum class Kind { Null = 0, Boolean = 1, Number = 2, String = 3, Array = 4, Object = 5 };

    Kind kind = Kind::Null;
    bool flag = false;
    double number = 0.0;
    std::string text;  // a string's bytes, or a number's source text
    std::vector<JsonValue> items;
    std::vector<JsonMember> members;
};

struct JsonMember {
    std::string first;  // the key
    JsonValue second;
};

// Arrays and objects may nest 512 deep; deeper input fails with
// "JSON nested too deeply".
JsonValue parseJsonValue(const std::string& text, size_t& position);
JsonValue parseJsonDocument(const std::string& text);

// The first member with this key, or nothing (also when object is no object).
const JsonValue* findMember(const JsonValue& object, const std::string& key);
// The same, failing with "Missing field: <key>" when there is none.
const JsonValue& member(const JsonValue& object, const std::string& key);
const std::string& asString(const JsonValue& value);
// The items of an array; any other kind fails with "Expected an array".
const std::vector<JsonValue>& asArray(const JsonValue& value);
// The value itself when it is an object (walk its members); otherwise "Expected an object".
const JsonValue& asObject(const JsonValue& value);
int64_t asInteger(const JsonValue& value);

std::string jsonQuote(const std::string& bytes);
std::string writeJson(const JsonValue& value);

}  // namespace quellmark
