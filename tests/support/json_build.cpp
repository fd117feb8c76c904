/*
 * Builds JsonValue trees from the leaves up, edits object members in place and lays a tree out as
 * indented text. Each builder sets a kind and the fields that go with it, and the layout code
 * picks its branch by kind alone. prettyJson starts the recursion at depth 0, and the nested calls
 * append to one shared string.
 */
#include "tests/support/json_build.h"

#include <algorithm>
#include <stdexcept>

namespace quellmark::testing {
namespace {

constexpr size_t inlineWidth = 96;

// Tries the one-line form first and splits a container only when that form exceeds 96 bytes;
// scalars are never split. The width counts the flat text alone, without indentation or key, so a
// written line can run past 96.
void writePretty(const JsonValue& value, int depth, std::string& out) {
    const bool container = value.kind == JsonValue::Kind::Array || value.kind == JsonValue::Kind::Object;
    const std::string flat = writeJson(value);
    if (!container || flat.size() <= inlineWidth) {
        out += flat;
        return;
    }
    const std::string inner(static_cast<size_t>(depth + 1) * 2, ' ');
    const bool array = value.kind == JsonValue::Kind::Array;
    out += array ? "[\n" : "{\n";
    const size_t count = array ? value.items.size() : value.members.size();
    for (size_t i = 0; i < count; ++i) {
        out += inner;
        if (array) {
            writePretty(value.items[i], depth + 1, out);
        } else {
            out += jsonQuote(value.members[i].first) + ": ";
            writePretty(value.members[i].second, depth + 1, out);
        }
        out += i + 1 < count ? ",\n" : "\n";
    }
    out += std::string(static_cast<size_t>(depth) * 2, ' ') + (array ? "]" : "}");
}

}  // namespace

JsonValue jsonText(const std::string& text) {
    JsonValue value;
    value.kind = JsonValue::Kind::String;
    value.text = text;
    return value;
}

// text holds every digit, while the double beside it is exact only up to 2^53 in magnitude.
JsonValue jsonInteger(int64_t number) {
    JsonValue value;
    value.kind = JsonValue::Kind::Number;
    value.text = std::to_string(number);
    value.number = static_cast<double>(number);
    return value;
}

JsonValue jsonArray(std::vector<JsonValue> items) {
    JsonValue value;
    value.kind = JsonValue::Kind::Array;
    value.items = std::move(items);
    return value;
}

JsonValue jsonObject(std::vector<JsonMember> members) {
    JsonValue value;
    value.kind = JsonValue::Kind::Object;
    value.members = std::move(members);
    return value;
}

JsonValue& memberOf(JsonValue& object, const std::string& key) {
    for (auto& [name, value] : object.members) {
        if (name == key) return value;
    }
    throw std::invalid_argument("no member " + key);
}

// Drops each member with that key; a missing key changes nothing. References obtained from
// memberOf may dangle afterwards.
void removeMember(JsonValue& object, const std::string& key) {
    std::erase_if(object.members, [&](const auto& m) { return m.first == key; });
}

std::string prettyJson(const JsonValue& value) {
    std::string out;
    writePretty(value, 0, out);
    return out + "\n";
}

}  // namespace quellmark::testing
