#include "setup/cue_sheet_reader.h"

#include <cstdio>
#include <string_view>

#include "common/text.h"
#include "setup/import_error.h"

namespace quellmark::setup {
namespace {

constexpr int maxShownLineBytes = 80;

constexpr std::string_view blanks = " \t";

bool isBlank(char c) { return blanks.find(c) != std::string_view::npos; }

std::string trimmed(const std::string& text) { return trimBlanks(text, blanks); }

// The words of a line split at blanks.
std::vector<std::string> wordsOf(const std::string& text) {
    std::vector<std::string> words;
    for (size_t at = 0; at < text.size();) {
        while (at < text.size() && isBlank(text[at])) ++at;
        const size_t start = at;
        while (at < text.size() && !isBlank(text[at])) ++at;
        if (at > start) words.push_back(text.substr(start, at - start));
    }
    return words;
}

// The line as the message shows it: cut short, control bytes as "?", so
// that a binary file taken for a sheet still gives a readable message.
std::string shownLine(const std::string& line) {
    std::string shown;
    for (const char c : line) {
        if (static_cast<int>(shown.size()) == maxShownLineBytes) {
            shown += "...";
            break;
        }
        shown += (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) ? '?' : c;
    }
    return shown;
}

bool isDigits(const std::string& text, size_t minimum, size_t maximum) {
    if (text.size() < minimum || text.size() > maximum) return false;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

int numberOf(const std::string& digits) {
    int value = 0;
    for (const char c : digits) value = value * 10 + (c - '0');
    return value;
}

// "mm:ss:ff" as a frame count; minutes may have up to three digits.
std::optional<uint32_t> parseTime(const std::string& text) {
    const size_t first = text.find(':');
    const size_t second = first == std::string::npos ? first : text.find(':', first + 1);
    if (second == std::string::npos) return std::nullopt;
    const std::string minutes = text.substr(0, first);
    const std::string seconds = text.substr(first + 1, second - first - 1);
    const std::string frames = text.substr(second + 1);
    if (!isDigits(minutes, 1, 3) || !isDigits(seconds, 2, 2) || !isDigits(frames, 2, 2)) return std::nullopt;
    if (numberOf(seconds) >= 60 || numberOf(frames) >= static_cast<int>(framesPerSecond)) return std::nullopt;
    return (static_cast<uint32_t>(numberOf(minutes)) * 60 + static_cast<uint32_t>(numberOf(seconds))) *
               framesPerSecond +
           static_cast<uint32_t>(numberOf(frames));
}

// FILE "<name>" <type>, or FILE <name> <type> where a bare name runs up to
// the last word (some tools write names with blanks unquoted).
std::optional<CueFile> parseFileLine(const std::string& rest) {
    CueFile file;
    std::string after;
    if (!rest.empty() && rest[0] == '"') {
        const size_t close = rest.find('"', 1);
        if (close == std::string::npos) return std::nullopt;
        file.name = rest.substr(1, close - 1);
        after = trimmed(rest.substr(close + 1));
        if (close + 1 < rest.size() && !isBlank(rest[close + 1])) return std::nullopt;
    } else {
        size_t last = rest.size();
        while (last > 0 && !isBlank(rest[last - 1])) --last;
        file.name = trimmed(rest.substr(0, last));
        after = rest.substr(last);
    }
    const std::vector<std::string> words = wordsOf(after);
    if (file.name.empty() || words.size() != 1) return std::nullopt;
    file.type = asciiUpper(words[0]);
    for (const char* known : {"BINARY", "MOTOROLA", "WAVE", "MP3", "AIFF"}) {
        if (file.type == known) return file;
    }
    return std::nullopt;
}

class SheetReader {
public:
    CueSheet read(const std::string& text) {
        size_t at = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
        while (at < text.size()) {
            size_t end = at;
            while (end < text.size() && text[end] != '\n' && text[end] != '\r') ++end;
            ++lineNumber_;
            readLine(text.substr(at, end - at));
            // CR LF, LF and a lone CR all end a line.
            at = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
        }
        finishTrack();
        finishFile();
        if (tracks_ == 0) failImport(ImportExit::FormNotImportable, "The cue sheet names no track.");
        return std::move(sheet_);
    }

private:
    [[noreturn]] void refuse() const { refuseLine(lineNumber_, line_); }

    [[noreturn]] static void refuseLine(int number, const std::string& line) {
        failImport(ImportExit::FormNotImportable,
                   "The cue sheet cannot be read at line " + std::to_string(number) + ": " + shownLine(line));
    }

    void readLine(const std::string& raw) {
        line_ = trimmed(raw);
        if (line_.empty() || line_[0] == ';' || line_[0] == '#' || line_.compare(0, 2, "//") == 0) return;
        const std::vector<std::string> words = wordsOf(line_);
        const std::string keyword = asciiUpper(words[0]);
        if (keyword == "REM") return;
        if (keyword == "FILE") return readFile();
        if (keyword == "TRACK") return readTrack(words);
        if (keyword == "INDEX") return readIndex(words);
        if (keyword == "PREGAP" || keyword == "POSTGAP") return readGap(keyword, words);
        if (keyword == "FLAGS") return readFlags();
        // Disc and track facts that do not change which bytes are where.
        for (const char* ignored : {"CATALOG", "ISRC", "TITLE", "PERFORMER", "SONGWRITER", "CDTEXTFILE"}) {
            if (keyword == ignored) return;
        }
        refuse();
    }

    void readFile() {
        finishTrack();
        finishFile();
        std::optional<CueFile> file = parseFileLine(trimmed(line_.substr(4)));
        if (!file) refuse();
        sheet_.files.push_back(std::move(*file));
        fileLine_ = lineNumber_;
        fileText_ = line_;
        lastFrameInFile_ = 0;
    }

    // A FILE needs a track before the next FILE or the end of the sheet.
    void finishFile() {
        if (!sheet_.files.empty() && sheet_.files.back().tracks.empty()) refuseLine(fileLine_, fileText_);
    }

    void readTrack(const std::vector<std::string>& words) {
        finishTrack();
        if (++tracks_ > maxTracks) failImport(ImportExit::FormNotImportable, "The cue sheet has more than 99 tracks.");
        if (sheet_.files.empty() || words.size() != 3 || !isDigits(words[1], 1, 2)) refuse();
        CueTrack track;
        track.number = numberOf(words[1]);
        track.mode = asciiUpper(words[2]);
        track.line = lineNumber_;
        if (track.number < 1 || track.number <= lastTrackNumber_ || sectorBytesOfMode(track.mode) == 0) refuse();
        lastTrackNumber_ = track.number;
        sheet_.files.back().tracks.push_back(std::move(track));
        openTrack_ = true;
    }

    void readIndex(const std::vector<std::string>& words) {
        if (!openTrack_ || words.size() != 3 || !isDigits(words[1], 1, 2)) refuse();
        const std::optional<uint32_t> frame = parseTime(words[2]);
        CueTrack& track = currentTrack();
        const int number = numberOf(words[1]);
        if (!frame || track.postgap) refuse();
        if (!track.indexes.empty() && number <= track.indexes.back().number) refuse();
        // Times count from the start of the track file and never go back.
        if (*frame < lastFrameInFile_) refuse();
        lastFrameInFile_ = *frame;
        track.indexes.push_back({number, *frame});
    }

    void readGap(const std::string& keyword, const std::vector<std::string>& words) {
        if (!openTrack_ || words.size() != 2) refuse();
        const std::optional<uint32_t> frames = parseTime(words[1]);
        CueTrack& track = currentTrack();
        std::optional<uint32_t>& gap = keyword == "PREGAP" ? track.pregap : track.postgap;
        // A pregap comes before the track's indexes, a postgap after them.
        const bool placed = keyword == "PREGAP" ? track.indexes.empty() : !track.indexes.empty();
        if (!frames || gap || !placed) refuse();
        gap = frames;
    }

    void readFlags() {
        if (!openTrack_ || !currentTrack().indexes.empty() || !currentTrack().flags.empty()) refuse();
        const std::vector<std::string> words = wordsOf(line_);
        if (words.size() < 2) refuse();
        for (size_t i = 1; i < words.size(); ++i) {
            const std::string flag = asciiUpper(words[i]);
            if (flag != "DCP" && flag != "4CH" && flag != "PRE" && flag != "SCMS") refuse();
            currentTrack().flags += (i > 1 ? " " : "") + flag;
        }
    }

    // A track needs its INDEX 01 (where its data starts) before the next line ends it.
    void finishTrack() {
        if (!openTrack_) return;
        openTrack_ = false;
        const CueTrack& track = currentTrack();
        bool hasStart = false;
        for (const CueIndex& index : track.indexes) hasStart = hasStart || index.number == 1;
        if (!hasStart) {
            lineNumber_ = track.line;
            line_ = "TRACK " + std::string(track.number < 10 ? "0" : "") + std::to_string(track.number) + " " +
                    track.mode + " (no INDEX 01)";
            refuse();
        }
    }

    CueTrack& currentTrack() { return sheet_.files.back().tracks.back(); }

    CueSheet sheet_;
    std::string line_;
    int lineNumber_ = 0;
    int fileLine_ = 0;
    std::string fileText_;
    int tracks_ = 0;
    int lastTrackNumber_ = 0;
    uint32_t lastFrameInFile_ = 0;
    bool openTrack_ = false;
};

}  // namespace

CueSheet readCueSheet(const std::string& text) {
    if (text.size() > maxCueSheetBytes) {
        failImport(ImportExit::FormNotImportable,
                   "The cue sheet is larger than 64 KiB; it is not the sheet of a disc dump.");
    }
    return SheetReader().read(text);
}

uint32_t sectorBytesOfMode(const std::string& mode) {
    if (mode == "AUDIO" || mode == "MODE1/2352" || mode == "MODE2/2352" || mode == "CDI/2352") return 2352;
    if (mode == "MODE1/2048" || mode == "MODE2/2048") return 2048;
    if (mode == "MODE2/2336" || mode == "CDI/2336") return 2336;
    if (mode == "MODE2/2324") return 2324;
    if (mode == "CDG") return 2448;
    return 0;
}

std::string sheetTime(uint64_t frame) {
    char text[32];
    std::snprintf(text, sizeof text, "%02llu:%02llu:%02llu",
                  static_cast<unsigned long long>(frame / (60 * framesPerSecond)),
                  static_cast<unsigned long long>((frame / framesPerSecond) % 60),
                  static_cast<unsigned long long>(frame % framesPerSecond));
    return text;
}

}  // namespace quellmark::setup
