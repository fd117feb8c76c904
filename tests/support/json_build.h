// Building, editing and pretty-printing JsonValue trees: the kit writes the
// recipe with these and tests change single members of it. Byte-level code.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "common/json.h"

namespace quellmark::testing {

JsonValue jsonText(const std::string& text);
JsonValue jsonInteger(int64_t value);
JsonValue jsonArray(std::vector<JsonValue> items);
JsonValue jsonObject(std::vector<JsonMember> members);

// The first member called key, for changing it; throws when there is none.
JsonValue& memberOf(JsonValue& object, const std::string& key);
void removeMember(JsonValue& object, const std::string& key);

// Two-space indentation; a container whose one-line form is short stays on
// one line. Strings and numbers are written as writeJson writes them.
std::string prettyJson(const JsonValue& value);

}  // namespace quellmark::testing
