#include "tests/support/standin_outputs.h"

#include <cstdio>

#include "common/sha256.h"
#include "tests/support/pe_image.h"

namespace quellmark::testing {
namespace {

std::string hex32(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", value);
    return text;
}

std::string trim(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

}  // namespace

std::string generatedUnitName(int unit) {
    char name[32];
    std::snprintf(name, sizeof name, "quellmark_%02d.c", unit);
    return name;
}

std::vector<uint32_t> listedFunctions(const std::string& functionList) {
    std::vector<uint32_t> functions;
    size_t at = 0;
    while (at < functionList.size()) {
        size_t end = functionList.find('\n', at);
        if (end == std::string::npos) end = functionList.size();
        const std::string line = trim(functionList.substr(at, end - at));
        if (line.size() > 2 && line[0] == '0' && (line[1] == 'x' || line[1] == 'X')) {
            functions.push_back(static_cast<uint32_t>(std::stoul(line.substr(2), nullptr, 16)));
        }
        at = end + 1;
    }
    return functions;
}

std::string generatedUnit(int unit, int units, const std::string& functionList, const std::string& program,
                          const std::string& biosConfig) {
    std::string text = "/* Quellmark Vantorel, translated by the stand-in recompiler: unit " + std::to_string(unit) +
                       " of " + std::to_string(units) + " */\n";
    text += "/* program sha256 " + sha256Hex(program) + " */\n";
    text += "/* bios configuration sha256 " + sha256Hex(biosConfig) + " */\n";
    text += "#include \"psx/runtime.h\"\n\n";
    const std::vector<uint32_t> functions = listedFunctions(functionList);
    for (size_t i = static_cast<size_t>(unit); i < functions.size(); i += static_cast<size_t>(units)) {
        const std::string address = hex32(functions[i]);
        text += "void func_" + address.substr(2) + "(psx_cpu* cpu) { psx_enter(cpu, " + address + "u); }\n";
    }
    return text;
}

std::string compiledObject(const std::string& source, const std::string& flags) {
    return "QVOBJ 1\nflags " + flags + "\nsource " + sha256Hex(source) + "\nsize " + std::to_string(source.size()) +
           "\n";
}

std::string linkManifest(const std::vector<std::string>& arguments, const std::vector<LinkPiece>& pieces) {
    std::string manifest = "\nQVLINK 1\n";
    for (const std::string& argument : arguments) manifest += "arg " + argument + "\n";
    for (const LinkPiece& piece : pieces) {
        manifest += piece.option.empty() ? "file " + piece.name + " " + sha256Hex(piece.bytes) + "\n"
                                         : "option " + piece.option + "\n";
    }
    return manifest;
}

std::string linkedExecutable(const std::string& templateImage, const std::string& manifest, uint32_t timeStamp,
                             uint32_t checksum) {
    std::string image = templateImage + manifest;
    stampPeImage(image, timeStamp, checksum);
    return image;
}

std::string openbiosImage() {
    std::string image(512 * 1024, '\0');
    uint32_t state = 0x51A7E11Du;
    for (char& byte : image) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        byte = static_cast<char>(state >> 24);
    }
    const std::string banner = "OpenBIOS stand-in image for the Quellmark Vantorel kit";
    image.replace(0, banner.size(), banner);
    return image;
}

std::string capturedPage(const std::string& openbios, int index) {
    std::string page = openbios.substr(kernelPagesBase + static_cast<size_t>(index) * kernelPageSize, kernelPageSize);
    const size_t state = 0x100 + 8 * static_cast<size_t>(index);
    for (size_t i = 0; i < 64; ++i) page[state + i] = static_cast<char>((i * 29 + static_cast<size_t>(index) * 7 + 1) & 0xFF);
    for (size_t i = 0; i < 16; ++i) page[0xF00 + i] = static_cast<char>(0xA0 + i);
    return page;
}

std::string kernelSource(const std::string& name, const std::string& page) {
    std::string text = "/* kernel page " + name + ", " + std::to_string(page.size()) + " bytes */\n";
    text += "const unsigned char " + name + "[] = {";
    char byte[8];
    for (size_t i = 0; i < page.size(); ++i) {
        std::snprintf(byte, sizeof byte, "%s0x%02x", i % 16 == 0 ? "\n    " : " ", static_cast<unsigned char>(page[i]));
        text += byte;
        if (i + 1 < page.size()) text += ",";
    }
    return text + "\n};\n";
}

std::string kernelObject(const std::string& name, const std::string& page) {
    return compiledObject(kernelSource(name, page), "--flavor 2");
}

std::string kernelModule(const std::string& name, const std::string& page) {
    return "QVMOD 1\nname " + name + "\npage " + sha256Hex(page) + "\nobject " + sha256Hex(kernelObject(name, page)) +
           "\n";
}

std::string tomlValue(const std::string& text, const std::string& key) {
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        const std::string line = trim(text.substr(at, end - at));
        at = end + 1;
        if (line.compare(0, key.size(), key) != 0) continue;
        const std::string rest = trim(line.substr(key.size()));
        if (rest.empty() || rest[0] != '=') continue;
        std::string value = trim(rest.substr(1));
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        return value;
    }
    return {};
}

}  // namespace quellmark::testing
