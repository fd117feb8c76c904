#include "builder/written_paths.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "common/text.h"

namespace quellmark::builder {
namespace {

void keepLonger(std::string& longest, const std::string& candidate) {
    if (candidate.size() > longest.size()) longest = candidate;
}

// The longest text a selector ("kernel.captures[].file") picks out of node;
// a number keeps room for a name of that many characters.
std::string longestValue(const JsonValue& node, std::string_view selector) {
    if (!selector.empty() && selector.find_first_not_of("0123456789") == std::string_view::npos) {
        return std::string(static_cast<size_t>(std::stoi(std::string(selector))), '_');
    }
    const size_t dot = selector.find('.');
    std::string_view name = selector.substr(0, dot);
    const std::string_view rest = dot == std::string_view::npos ? std::string_view() : selector.substr(dot + 1);
    const bool eachElement = name.ends_with("[]");
    const bool eachKey = name.ends_with("{}");
    if (eachElement || eachKey) name.remove_suffix(2);
    const JsonValue& value = member(node, std::string(name));
    std::string longest;
    if (eachKey) {
        for (const auto& entry : asObject(value).members) keepLonger(longest, entry.first);
    } else if (eachElement) {
        for (const JsonValue& element : asArray(value)) {
            keepLonger(longest, rest.empty() ? asString(element) : longestValue(element, rest));
        }
    } else {
        longest = rest.empty() ? asString(value) : longestValue(value, rest);
    }
    return longest;
}

}  // namespace

std::filesystem::path deepestWrittenPath(const JsonValue& recipe) {
    std::string deepest;
    for (const std::string_view pattern : writtenPathTemplates) {
        std::string path;
        for (size_t at = 0; at < pattern.size();) {
            const size_t open = pattern.find('{', at);
            path += pattern.substr(at, open - at);
            if (open == std::string_view::npos) break;
            // A selector's own "{}" ends it: the closing brace is the one after the last name.
            size_t close = pattern.find('}', open + 1);
            if (pattern.substr(close - 1, 2) == "{}") close = pattern.find('}', close + 1);
            path += longestValue(recipe, pattern.substr(open + 1, close - open - 1));
            at = close + 1;
        }
        keepLonger(deepest, path);
    }
    std::replace(deepest.begin(), deepest.end(), '/', '\\');
    return utf8ToWide(deepest);
}

}  // namespace quellmark::builder
