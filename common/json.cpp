#include "common/json.h"

#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace quellmark {
namespace {

// Deep enough for every document we read; shallow enough that the recursive
// parser cannot run out of stack on hostile input.
constexpr int kMaxJsonDepth = 512;

JsonValue parseValueAt(const std::string& text, size_t& position, int depth);

bool isJsonSpace(char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }

void skipSpace(const std::string& text, size_t& position) {
    while (position < text.size() && isJsonSpace(text[position])) ++position;
}

void expect(const std::string& text, size_t& position, char c) {
    skipSpace(text, position);
    if (position >= text.size() || text[position] != c) {
        throw std::runtime_error(std::string("Malformed JSON: expected ") + c);
    }
    ++position;
}

void appendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

uint32_t readHex4(const std::string& text, size_t at) {
    return static_cast<uint32_t>(std::stoul(text.substr(at, 4), nullptr, 16));
}

std::string parseString(const std::string& text, size_t& position) {
    expect(text, position, '"');
    std::string out;
    for (;;) {
        if (position >= text.size()) throw std::runtime_error("Unterminated JSON string");
        const char c = text[position++];
        if (c == '"') return out;
        if (c != '\\') {
            out += c;
            continue;
        }
        if (position >= text.size()) throw std::runtime_error("Unterminated JSON string");
        const char escape = text[position++];
        switch (escape) {
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u': {
                if (text.size() - position < 4) throw std::runtime_error("Malformed JSON escape");
                uint32_t cp = readHex4(text, position);
                position += 4;
                if (cp >= 0xD800 && cp <= 0xDBFF && text.size() - position >= 6 && text[position] == '\\' &&
                    text[position + 1] == 'u') {
                    const uint32_t low = readHex4(text, position + 2);
                    cp = (cp - 0xD800) * 0x400 + low + 0x2400;
                    position += 6;
                }
                appendUtf8(out, cp);
                break;
            }
            default: out += escape; break;
        }
    }
}

bool startsWithAt(const std::string& text, size_t position, const char* literal) {
    return text.compare(position, std::strlen(literal), literal) == 0;
}

JsonValue parseNumber(const std::string& text, size_t& position) {
    const size_t start = position;
    while (position < text.size() && std::strchr("+-.0123456789Ee", text[position]) != nullptr &&
           text[position] != '\0') {
        ++position;
    }
    if (position == start) throw std::runtime_error("Malformed JSON value");
    JsonValue value;
    value.kind = JsonValue::Kind::Number;
    value.text = text.substr(start, position - start);
    value.number = std::stod(value.text);
    return value;
}

JsonValue parseObject(const std::string& text, size_t& position, int depth) {
    JsonValue value;
    value.kind = JsonValue::Kind::Object;
    skipSpace(text, position);
    if (position < text.size() && text[position] == '}') {
        ++position;
        return value;
    }
    for (;;) {
        std::string key = parseString(text, position);
        expect(text, position, ':');
        JsonValue item = parseValueAt(text, position, depth);
        value.members.push_back({std::move(key), std::move(item)});
        skipSpace(text, position);
        if (position < text.size() && text[position] == ',') {
            ++position;
            continue;
        }
        break;
    }
    expect(text, position, '}');
    return value;
}

JsonValue parseArray(const std::string& text, size_t& position, int depth) {
    JsonValue value;
    value.kind = JsonValue::Kind::Array;
    skipSpace(text, position);
    if (position < text.size() && text[position] == ']') {
        ++position;
        return value;
    }
    for (;;) {
        value.items.push_back(parseValueAt(text, position, depth));
        skipSpace(text, position);
        if (position < text.size() && text[position] == ',') {
            ++position;
            continue;
        }
        expect(text, position, ']');
        return value;
    }
}

JsonValue parseValueAt(const std::string& text, size_t& position, int depth) {
    skipSpace(text, position);
    if (position >= text.size()) throw std::runtime_error("Unexpected end of JSON");
    const char c = text[position];
    if (c == '{' || c == '[') {
        if (depth >= kMaxJsonDepth) throw std::runtime_error("JSON nested too deeply");
        ++position;
        return c == '{' ? parseObject(text, position, depth + 1) : parseArray(text, position, depth + 1);
    }
    JsonValue value;
    if (c == '"') {
        value.kind = JsonValue::Kind::String;
        value.text = parseString(text, position);
        return value;
    }
    if (startsWithAt(text, position, "true")) {
        value.kind = JsonValue::Kind::Boolean;
        value.flag = true;
        position += 4;
        return value;
    }
    if (startsWithAt(text, position, "false")) {
        value.kind = JsonValue::Kind::Boolean;
        position += 5;
        return value;
    }
    if (startsWithAt(text, position, "null")) {
        position += 4;
        return value;
    }
    return parseNumber(text, position);
}

}  // namespace

JsonValue parseJsonValue(const std::string& text, size_t& position) { return parseValueAt(text, position, 0); }

JsonValue parseJsonDocument(const std::string& text) {
    size_t position = 0;
    JsonValue value = parseJsonValue(text, position);
    skipSpace(text, position);
    if (position != text.size()) throw std::runtime_error("Trailing data in JSON");
    return value;
}

const JsonValue* findMember(const JsonValue& object, const std::string& key) {
    for (const auto& [name, value] : object.members) {
        if (name == key) return &value;
    }
    return nullptr;
}

const JsonValue& member(const JsonValue& object, const std::string& key) {
    if (const JsonValue* found = findMember(object, key)) return *found;
    throw std::runtime_error("Missing field: " + key);
}

const std::string& asString(const JsonValue& value) {
    if (value.kind != JsonValue::Kind::String) throw std::runtime_error("Expected a string");
    return value.text;
}

const std::vector<JsonValue>& asArray(const JsonValue& value) {
    if (value.kind != JsonValue::Kind::Array) throw std::runtime_error("Expected an array");
    return value.items;
}

const JsonValue& asObject(const JsonValue& value) {
    if (value.kind != JsonValue::Kind::Object) throw std::runtime_error("Expected an object");
    return value;
}

int64_t asInteger(const JsonValue& value) {
    if (value.kind != JsonValue::Kind::Number) throw std::runtime_error("Expected a number");
    return std::stoll(value.text);
}

std::string jsonQuote(const std::string& bytes) {
    std::string out = "\"";
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        switch (byte) {
            case 0x09: out += "\\t"; break;
            case 0x0A: out += "\\n"; break;
            case 0x0D: out += "\\r"; break;
            case 0x22: out += "\\\""; break;
            case 0x5C: out += "\\\\"; break;
            default:
                if (byte < 0x20) {
                    char escaped[8];
                    std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
                    out += escaped;
                } else {
                    out += c;
                }
        }
    }
    out += '"';
    return out;
}

std::string writeJson(const JsonValue& value) {
    switch (value.kind) {
        case JsonValue::Kind::Null: return "null";
        case JsonValue::Kind::Boolean: return value.flag ? "true" : "false";
        case JsonValue::Kind::Number: return value.text;
        case JsonValue::Kind::String: return jsonQuote(value.text);
        case JsonValue::Kind::Array: {
            std::string out = "[";
            for (size_t i = 0; i < value.items.size(); ++i) {
                if (i > 0) out += ", ";
                out += writeJson(value.items[i]);
            }
            return out + "]";
        }
        case JsonValue::Kind::Object: {
            std::string out = "{";
            for (size_t i = 0; i < value.members.size(); ++i) {
                if (i > 0) out += ", ";
                out += jsonQuote(value.members[i].first) + ": " + writeJson(value.members[i].second);
            }
            return out + "}";
        }
    }
    return {};
}

}  // namespace quellmark
