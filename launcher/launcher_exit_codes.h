// The launcher's exit codes: its unattended forms report only through them.
#pragma once

namespace quellmark::launcher {

enum LauncherExitCode : int {
    ExitNormal = 0,          // also: verified, bitmap written, game still running after the smoke test
    ExitNotVerified = 2,     // disc image not verified; bitmap or support report not written
    ExitUnrecognised = 3,    // command line not recognised; smoke-test seconds or folder refused
    ExitFailure = 4,         // any error reaching the entry point; the smoke test's game not started
    ExitGameEndedEarly = 5,  // smoke test: the game ended before the time ran out
    ExitNotBuilt = 6,        // smoke test: no current build
};

}  // namespace quellmark::launcher
