#include "tests/support/demo_disc.h"

#include <cstdio>

#include "tests/support/psx_exe_writer.h"

namespace quellmark::testing {
namespace {

constexpr uint32_t load = 0x80010000;
constexpr uint32_t entryPoint = 0x80010180;
constexpr uint32_t textSize = 0x8000;

// A fixed pseudo-random sequence, so filler bytes look like code and data
// without changing between runs.
class Filler {
public:
    explicit Filler(uint32_t seed) : state_(seed) {}
    uint32_t next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }
    std::string bytes(size_t count) {
        std::string out(count, '\0');
        for (char& byte : out) byte = static_cast<char>(next() >> 24);
        return out;
    }

private:
    uint32_t state_;
};

}  // namespace

std::string demoProgram() {
    PsxProgram program;
    program.entry = entryPoint;
    program.load = load;
    program.text.assign(textSize, '\0');
    Filler filler(0x0B00B135u);
    for (uint32_t at = 0; at < textSize; at += 4) {
        uint32_t word = filler.next();
        if ((word >> 26) == 3) word ^= 1u << 26;  // no accidental calls: they are planted below
        putWord(program.text, at, word);
    }
    // Calls into the text, spread over it, some targets shared.
    for (uint32_t i = 0; i < 40; ++i) {
        putWord(program.text, 0x200 + i * 0x30, jalWord(load + ((i * 0x3A8 + 0x40) % textSize)));
    }
    putWord(program.text, 0x7000, jalWord(load));                 // the first byte of the text: listed
    putWord(program.text, 0x7010, jalWord(load - 4));             // below the text: left out
    putWord(program.text, 0x7020, jalWord(load + textSize));      // just past the text: left out
    putWord(program.text, 0x7030, jalWord(entryPoint));                // the entry point: listed once
    putWord(program.text, 0x7040, jalWord(load + 0x3A8 * 3 + 0x40));  // a second call to a listed target
    putWord(program.text, textSize - 4, jalWord(load + textSize - 4));  // the last word
    return writePsxExe(program);
}

std::string demoExtraSeeds() {
    return "# Hand-kept entries: overlay loaders and callbacks the scan cannot see.\r\n"
           "0x80018000\r\n"
           "0x8001A400\r\n"
           "0x80017FF0\r\n";
}

std::vector<IsoEntry> demoDiscEntries(const std::string& program, const std::string& programIdentifier) {
    std::vector<IsoEntry> entries;
    // SYSTEM.CNF boots the program the disc holds, as on any disc.
    entries.push_back({"SYSTEM.CNF;1", "BOOT = cdrom:\\" + programIdentifier + "\r\nTCB = 4\r\nEVENT = 10\r\nSTACK = 801FFF00\r\n"});
    entries.push_back({"MOVIES", "", true});
    Filler filler(0x5EC7015u);
    for (int i = 0; i < 20; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "DATA%02d.BIN;1", i);
        entries.push_back({name, filler.bytes(2048 + static_cast<size_t>(i) * 300)});
    }
    // The rest of the first block stays empty: a zero length byte ends it.
    entries.push_back({programIdentifier, program, false, true});
    entries.push_back({"TRACKS.DAT;1", filler.bytes(96 * 1024)});
    return entries;
}

}  // namespace quellmark::testing
