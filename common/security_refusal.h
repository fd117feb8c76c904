// What to tell the player when the PC's own protection stands in our way.
// On a player's PC an antivirus may take a program we have just built (it is
// new, unsigned and unknown to every reputation service), refuse to start
// it, or Windows' app control may refuse it; the plain "Cannot start ...
// (error 225)" tells them nothing. These messages name the file, the likely
// cause and what to do. Kept free of <windows.h>: the codes are plain numbers,
// so the table that maps them is tested anywhere.
#pragma once

#include <cstdint>
#include <string>

namespace quellmark {

// The words by which the messages below are known again in a build log,
// e.g. by the support report.
inline constexpr char securitySoftwarePhrase[] = "antivirus or other security software on this PC probably";
inline constexpr char appControlPhrase[] = "Windows' app control blocked";

enum class StartRefusal {
    Other,         // a missing program, a bad format, anything else: "Cannot start <program> (error <code>)"
    Security,      // antivirus or other security software blocked or removed it
    AppControl,    // Windows' app control (Smart App Control, an application control policy) refused it
    // Access denied to a program that is there and readable: security
    // software that blocks a program without removing it gives the same
    // code as the folder's permissions. On a per-user installation, in a
    // folder the account owns, the first is the likelier for a program the
    // build made or the kit brought.
    SecurityOrPermissions,
};

// Which kind of refusal a Windows error code from a process start is.
// programGone: the program is gone, or cannot be opened for reading, after
// the refusal. Access denied is surely security software's work then (a
// scanner that quarantines a program or keeps it locked); to a program that
// is there to read, it may be either.
StartRefusal classifyStartRefusal(uint32_t code, bool programGone);

// The message for a start refused with code. programUtf8 is the program's full path.
std::string startRefusalMessage(const std::string& programUtf8, uint32_t code, bool programGone);

// A file that we wrote and that is gone now, the game program above all:
// the usual work of an antivirus's quarantine. nextStep finishes the advice ("build the game again").
std::string removedBySecurityMessage(const std::string& pathUtf8, const std::string& nextStep);
// The same for a program the build made: the remedy is a new build.
inline std::string removedBuildMessage(const std::string& pathUtf8) {
    return removedBySecurityMessage(pathUtf8, "build the game again");
}

}  // namespace quellmark
