// Stand-in for the C compiler "gcc.exe -c <source> -o <object>": checks that
// every include folder exists, and writes an object file made of the
// options that shape code (all but the include folders) and the source's
// digest. With "barrier" it waits until that many compilers run at once.
#include <windows.h>

#include <filesystem>

#include "common/files.h"
#include "common/text.h"
#include "tests/standins/standin.h"
#include "tests/support/standin_outputs.h"

namespace {

namespace fs = std::filesystem;
using namespace quellmark;
using namespace quellmark::standin;

// Every compiler of a build leaves a file in the shared barrier folder and
// waits until the given number of files are there: proof that that many
// ran at the same time.
int waitForPeers(Run& run, int64_t peers) {
    const fs::path folder = run.folder() / "barrier";
    fs::create_directories(folder);
    writeFileAtomic(folder / std::to_wstring(GetCurrentProcessId()), "");
    const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(run.controlNumber("barrier_timeout_ms", 60000));
    for (;;) {
        int64_t count = 0;
        for (const auto& entry : fs::directory_iterator(folder)) count += entry.path().extension() != ".tmp" ? 1 : 0;
        if (count >= peers) {
            run.note("peers", std::to_string(count));
            return 0;
        }
        if (GetTickCount64() > deadline) {
            say("gcc: only " + std::to_string(count) + " of " + std::to_string(peers) + " compilers ran at once\n");
            return 7;
        }
        Sleep(20);
    }
}

int compile(Run& run) {
    const std::vector<std::string>& args = run.args();
    std::string output, flags;
    std::vector<std::string> inputs;
    bool compileOnly = false;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "-o" && i + 1 < args.size()) {
            output = args[++i];
        } else if (arg == "-c") {
            compileOnly = true;
        } else if (arg.rfind("-I", 0) == 0) {
            if (!fs::is_directory(utf8ToWide(arg.substr(2)))) {
                say("gcc: error: " + arg.substr(2) + ": No such file or directory\n");
                return 1;
            }
        } else if (!arg.empty() && arg[0] == '-') {
            flags += (flags.empty() ? "" : " ") + arg;
        } else {
            inputs.push_back(arg);
        }
    }
    if (!compileOnly || output.empty() || inputs.size() != 1) {
        say("gcc: fatal error: expected -c <source> -o <object>\n");
        return 1;
    }
    std::string source;
    try {
        source = readFileBytes(utf8ToWide(inputs[0]));
    } catch (const std::exception&) {
        say("gcc: error: " + inputs[0] + ": No such file or directory\n");
        return 1;
    }
    std::string object = testing::compiledObject(source, flags);
    if (run.fault("wrong_output") == "1") object += "altered\n";
    if (run.fault("skip_output") != "1") writeFileAtomic(utf8ToWide(output), object);
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    Run run(argc, argv);
    run.applyToolControl();
    if (const int64_t peers = run.controlNumber("barrier", 0); peers > 0) {
        if (const int failed = waitForPeers(run, peers); failed != 0) return run.finish(failed);
    }
    return run.finish(compile(run));
}
