#include "setup/clonecd_control.h"

#include <map>
#include <optional>

#include "common/text.h"

namespace quellmark::setup {
namespace {

// A key's value as a number: decimal, or hexadecimal after "0x"; signed,
// since the lead-in entries' sectors are negative. Nothing beyond a disc's
// reach is a number here.
std::optional<int64_t> iniNumber(const std::string& text) {
    std::string digits = trimBlanks(text);
    bool negative = false;
    if (!digits.empty() && digits[0] == '-') {
        negative = true;
        digits.erase(0, 1);
    }
    int base = 10;
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        base = 16;
        digits.erase(0, 2);
    }
    if (digits.empty() || digits.size() > 9) return std::nullopt;
    int64_t value = 0;
    for (const char c : digits) {
        int digit = -1;
        if (c >= '0' && c <= '9') digit = c - '0';
        if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        if (base == 16 && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        if (digit < 0) return std::nullopt;
        value = value * base + digit;
    }
    return negative ? -value : value;
}

using Section = std::map<std::string, std::string>;  // upper-case key, value

// Sections by upper-case name; a key repeated keeps its last value.
std::map<std::string, Section> iniSections(const std::string& text) {
    std::map<std::string, Section> sections;
    Section* current = nullptr;
    size_t at = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    while (at < text.size()) {
        size_t end = text.find_first_of("\r\n", at);
        if (end == std::string::npos) end = text.size();
        const std::string line = trimBlanks(text.substr(at, end - at));
        at = end + 1;
        if (line.empty() || line[0] == ';') continue;
        if (line.front() == '[' && line.back() == ']') {
            current = &sections[asciiUpper(trimBlanks(line.substr(1, line.size() - 2)))];
            continue;
        }
        const size_t equals = line.find('=');
        if (current == nullptr || equals == std::string::npos) continue;
        (*current)[asciiUpper(trimBlanks(line.substr(0, equals)))] = line.substr(equals + 1);
    }
    return sections;
}

std::optional<int64_t> iniNumberIn(const Section& section, const std::string& key) {
    const auto found = section.find(key);
    return found == section.end() ? std::nullopt : iniNumber(found->second);
}

}  // namespace

DumpLayout readCloneCdControl(const std::string& text, uint64_t imageBytes) {
    if (text.size() > maxDescriptorBytes) throw DamagedDescriptor("larger than a control file can be");
    const std::map<std::string, Section> sections = iniSections(text);
    if (!sections.contains("CLONECD")) throw DamagedDescriptor("no [CloneCD] section");

    // The lead-out of the last session ends the disc.
    std::optional<int64_t> leadOut;
    for (const auto& [name, section] : sections) {
        if (!name.starts_with("ENTRY ") || iniNumberIn(section, "POINT") != 0xA2) continue;
        const std::optional<int64_t> sector = iniNumberIn(section, "PLBA");
        if (!sector || *sector <= 0) throw DamagedDescriptor("[" + name + "] has no lead-out sector");
        if (!leadOut || *sector > *leadOut) leadOut = sector;
    }
    if (!leadOut) throw DamagedDescriptor("no lead-out entry (Point=0xa2)");

    DumpLayout layout;
    int64_t previous = -1;
    for (int number = 1; number <= maxTracks; ++number) {
        const auto found = sections.find("TRACK " + std::to_string(number));
        if (found == sections.end()) break;
        const Section& section = found->second;
        const std::optional<int64_t> mode = iniNumberIn(section, "MODE");
        const std::optional<int64_t> one = iniNumberIn(section, "INDEX 1");
        const std::optional<int64_t> zero = iniNumberIn(section, "INDEX 0");
        const std::string where = "[TRACK " + std::to_string(number) + "]";
        if (!mode || *mode < 0 || *mode > 2) throw DamagedDescriptor(where + " has no MODE of 0, 1 or 2");
        if (!one || *one < 0 || *one >= *leadOut || (zero && (*zero < 0 || *zero > *one))) {
            throw DamagedDescriptor(where + " has an INDEX outside the disc");
        }
        const int64_t first = zero ? *zero : *one;
        if (first <= previous || (number == 1 && first != 0)) throw DamagedDescriptor(where + " is out of order");
        previous = *one;
        CueTrack track;
        track.number = number;
        track.mode = *mode == 0 ? "AUDIO" : *mode == 1 ? "MODE1/2352" : "MODE2/2352";
        if (zero && *zero < *one) track.indexes.push_back({0, static_cast<uint32_t>(*zero)});
        track.indexes.push_back({1, static_cast<uint32_t>(*one)});
        layout.tracks.push_back(track);
    }
    if (layout.tracks.empty()) throw DamagedDescriptor("no [TRACK 1]");

    const uint64_t discBytes = static_cast<uint64_t>(*leadOut) * rawSectorBytes;
    if (discBytes != imageBytes) {
        throw DataFileMismatch("the control file describes " + std::to_string(*leadOut) + " sectors (" +
                               std::to_string(discBytes) + " bytes); the image file has " +
                               std::to_string(imageBytes) + " bytes");
    }
    layout.runs.push_back({0, imageBytes, 0});
    return layout;
}

}  // namespace quellmark::setup
