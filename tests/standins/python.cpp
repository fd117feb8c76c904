// Stand-in for "python.exe compile_overlays.py --captures <file> ...": checks
// the tools and folders it is handed, then writes a C source, an object and
// a module for every record of the capture file into the game's cache
// folder (named by "cache_dir" in the game configuration), and prints the
// "PSX_SHARD_RESULT" line the builder looks for.
#include <windows.h>

#include <filesystem>

#include "common/files.h"
#include "common/json.h"
#include "common/text.h"
#include "tests/standins/standin.h"
#include "builder/steps/base64.h"
#include "tests/support/standin_outputs.h"

namespace {

namespace fs = std::filesystem;
using namespace quellmark;
using namespace quellmark::standin;

std::string checkArguments(const Run& run) {
    const std::vector<std::string>& args = run.args();
    if (args.size() < 2 || fs::path(utf8ToWide(args[1])).filename() != "compile_overlays.py" ||
        !fs::is_regular_file(utf8ToWide(args[1]))) {
        return "can't open file 'compile_overlays.py'";
    }
    for (const char* file : {"--captures", "--game-toml", "--recompiler", "--gcc"}) {
        if (!fs::is_regular_file(utf8ToWide(optionValue(args, file)))) return std::string(file) + " is not a file";
    }
    for (const char* folder : {"--runtime-include", "--project-root"}) {
        if (!fs::is_directory(utf8ToWide(optionValue(args, folder)))) return std::string(folder) + " is not a folder";
    }
    if (optionValue(args, "--out-dir").empty()) return "--out-dir is missing";
    if (optionValue(args, "--compiler") != "gcc") return "--compiler must be gcc";
    if (optionValue(args, "--flavor") != "2") return "--flavor must be 2";
    return {};
}

void writeOutput(const Run& run, const fs::path& file, std::string bytes) {
    const std::string name = pathToUtf8(file.filename());
    if (run.fault("skip_file") == name) return;
    if (run.fault("alter_file") == name) bytes += "altered\n";
    writeFileAtomic(file, bytes);
}

int compileOverlays(Run& run) {
    if (const std::string problem = checkArguments(run); !problem.empty()) {
        say("compile_overlays.py: error: " + problem + "\n");
        return 2;
    }
    const std::vector<std::string>& args = run.args();
    const std::string cacheDir = testing::tomlValue(readFileBytes(utf8ToWide(optionValue(args, "--game-toml"))), "cache_dir");
    const fs::path modules = fs::path(utf8ToWide(optionValue(args, "--out-dir"))) / utf8ToWide(cacheDir);
    fs::create_directories(modules);
    const JsonValue records = parseJsonDocument(readFileBytes(utf8ToWide(optionValue(args, "--captures"))));
    for (const JsonValue& record : records.items) {
        const std::string name = asString(member(record, "name"));
        const std::string page = builder::base64DecodeLenient(asString(member(record, "bytes_b64")));
        writeOutput(run, modules / utf8ToWide(name + ".c"), testing::kernelSource(name, page));
        writeOutput(run, modules / utf8ToWide(name + ".o"), testing::kernelObject(name, page));
        writeOutput(run, modules / utf8ToWide(name + ".dll"), testing::kernelModule(name, page));
        say("compiled " + name + "\n");
    }
    const std::string count = std::to_string(records.items.size());
    if (run.fault("print_failed") == "1") {
        say("PSX_SHARD_RESULT ok=0 failed=" + count + " skipped=0\n");
    } else if (run.fault("no_result") != "1") {
        say("PSX_SHARD_RESULT ok=" + count + " failed=0 skipped=0\n");
    }
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    Run run(argc, argv);
    run.applyToolControl();
    try {
        return run.finish(compileOverlays(run));
    } catch (const std::exception& error) {
        say(std::string("compile_overlays.py: error: ") + error.what() + "\n");
        return run.finish(1);
    }
}
