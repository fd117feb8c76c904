// The JSON reader on arbitrary text. Whatever it accepts, the writer must
// write back as text that reads to the same value: the two written texts of
// both parses are compared byte for byte.
#include "common/json.h"

#include <map>

#include "tests/fuzz/fuzz_support.h"

using namespace quellmark;
using namespace quellmark::fuzz;

namespace {

// Every accessor on every value, as the recipe and build-stamp readers use them.
void readAll(const JsonValue& value) {
    accepts([&] { asString(value); });
    accepts([&] { asInteger(value); });
    accepts([&] { asArray(value); });
    accepts([&] { asObject(value); });
    for (const JsonValue& item : value.items) readAll(item);
    std::map<std::string, const JsonValue*> firstOfKey;
    for (const auto& [key, item] : value.members) {
        firstOfKey.try_emplace(key, &item);
        readAll(item);
    }
    for (const auto& [key, first] : firstOfKey) require(&member(value, key) == first, "member returns the first of equal keys");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text = bytesOf(data, size);
    JsonValue value;
    if (!accepts([&] { value = parseJsonDocument(text); })) return 0;
    readAll(value);
    const std::string written = writeJson(value);
    // Not caught: what the writer wrote must read again.
    const std::string rewritten = writeJson(parseJsonDocument(written));
    require(written == rewritten, "writeJson output reads back to the same value");
    return 0;
}
