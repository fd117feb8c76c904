#include "common/security_refusal.h"

namespace quellmark {
namespace {

// Windows error codes, as numbers so this file needs no system header.
constexpr uint32_t accessDenied = 5;                  // ERROR_ACCESS_DENIED
constexpr uint32_t virusInfected = 225;               // ERROR_VIRUS_INFECTED
constexpr uint32_t virusDeleted = 226;                // ERROR_VIRUS_DELETED
constexpr uint32_t noSaferUiByPolicy = 786;           // ERROR_ACCESS_DISABLED_NO_SAFER_UI_BY_POLICY
constexpr uint32_t disabledByPolicy = 1260;           // ERROR_ACCESS_DISABLED_BY_POLICY
// ERROR_SYSTEM_INTEGRITY_ROLLBACK_DETECTED .. ERROR_SYSTEM_INTEGRITY_REPUTATION_OFFLINE:
// code integrity policies and Smart App Control's reputation verdicts.
constexpr uint32_t systemIntegrityFirst = 4550;
constexpr uint32_t systemIntegrityLast = 4559;
// ERROR_SYSTEM_INTEGRITY_REPUTATION_UNFRIENDLY_FILE .. _EXPLICIT_DENY_FILE (newer systems).
constexpr uint32_t reputationFirst = 4580;
constexpr uint32_t reputationLast = 4582;

const char allowFolder[] = "Allow the Quellmark Vantorel installation folder in that software, then ";

}  // namespace

StartRefusal classifyStartRefusal(uint32_t code, bool programGone) {
    if (code == accessDenied) return programGone ? StartRefusal::Security : StartRefusal::SecurityOrPermissions;
    if (code == virusInfected || code == virusDeleted) return StartRefusal::Security;
    if (code == disabledByPolicy || code == noSaferUiByPolicy ||
        (code >= systemIntegrityFirst && code <= systemIntegrityLast) || (code >= reputationFirst && code <= reputationLast)) {
        return StartRefusal::AppControl;
    }
    return StartRefusal::Other;
}

std::string startRefusalMessage(const std::string& programUtf8, uint32_t code, bool programGone) {
    const std::string error = " (error " + std::to_string(code) + ")";
    switch (classifyStartRefusal(code, programGone)) {
    case StartRefusal::Security:
        return "Windows did not let " + programUtf8 + " start" + error + ": " + securitySoftwarePhrase +
               " blocked or removed it. " + allowFolder + "try again.";
    case StartRefusal::AppControl:
        return appControlPhrase + (" " + programUtf8) + error +
               ": Smart App Control or an application control policy starts only programs that are signed or widely "
               "known, and the game is built on your PC. Turn off Smart App Control (Windows Security, App & browser "
               "control), or ask whoever manages this PC to allow the Quellmark Vantorel installation folder, then try "
               "again.";
    case StartRefusal::SecurityOrPermissions:
        return "Windows did not let " + programUtf8 + " start" + error + ": " + securitySoftwarePhrase +
               " blocked it; if not, the permissions of its folder do not let your account run it. " + allowFolder +
               "try again (the README's section on antivirus says how). If that does not help, make sure your "
               "account may read and run the files in the installation folder, or install it in a folder of your "
               "own.";
    case StartRefusal::Other: break;
    }
    return "Cannot start " + programUtf8 + error;
}

std::string removedBySecurityMessage(const std::string& pathUtf8, const std::string& nextStep) {
    return pathUtf8 + " was removed: " + securitySoftwarePhrase +
           " took it (a program built on this PC is new to it). " + allowFolder + nextStep + ".";
}

}  // namespace quellmark
