// The lines the builder writes on its standard output for the launcher to
// read: "PROGRESS <percent> <text>" while it works and "ERROR <message>" when
// it fails. Both sides use this unit, the builder to write the lines and the
// launcher to recognise them among everything else that reaches its pipe.
// Byte-level code: no <windows.h>, so it also builds natively for fuzzing.
#pragma once

#include <optional>
#include <string>

namespace quellmark {

// The error line's first word and blank; the build log ends with the same line.
inline constexpr char errorLinePrefix[] = "ERROR ";
inline constexpr char progressLinePrefix[] = "PROGRESS ";

// Lines without their line end.
std::string progressLine(int percent, const std::string& text);
std::string errorLine(const std::string& message);

// percent is -1 for an error line.
struct BuildLine {
    int percent = 0;
    std::string text;  // UTF-8 as the builder wrote it

    bool operator==(const BuildLine&) const = default;
};

// One whole line without its line feed; nothing for a line that is neither
// a progress nor an error line.
std::optional<BuildLine> parseBuildLine(const std::string& line);

}  // namespace quellmark
