// Stand-in for the recompiler "quorrix-game.exe --config game.toml": reads
// the configuration, the extracted program, the function list and the BIOS
// configuration the builder staged in its working folder, and writes one
// generated C file per unit into the configured output folder.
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

int translate(Run& run) {
    const std::string config = optionValue(run.args(), "--config");
    if (config.empty()) {
        say("usage: quorrix-game --config <game.toml>\n");
        return 2;
    }
    const fs::path configPath = fs::absolute(utf8ToWide(config));
    const fs::path base = configPath.parent_path();
    std::string settings, program, functions, bios;
    try {
        settings = readFileBytes(configPath);
        program = readFileBytes(base / utf8ToWide(testing::tomlValue(settings, "program")));
        functions = readFileBytes(base / utf8ToWide(testing::tomlValue(settings, "functions")));
        bios = readFileBytes(base / utf8ToWide(testing::tomlValue(settings, "bios")));
    } catch (const std::exception& error) {
        say(std::string("quorrix-game: error: ") + error.what() + "\n");
        return 1;
    }
    const int units = std::stoi(testing::tomlValue(settings, "units"));
    const fs::path output = base / utf8ToWide(testing::tomlValue(settings, "output"));
    fs::create_directories(output);
    const std::string skip = run.fault("skip_file");
    const std::string alter = run.fault("alter_file");
    for (int unit = 0; unit < units; ++unit) {
        const std::string name = testing::generatedUnitName(unit);
        if (name == skip) continue;
        std::string text = testing::generatedUnit(unit, units, functions, program, bios);
        if (name == alter) text += "/* altered */\n";
        writeFileAtomic(output / utf8ToWide(name), text);
    }
    const size_t count = testing::listedFunctions(functions).size();
    // A file the recipe does not list: the builder leaves it alone.
    writeFileAtomic(output / "recompiler-report.txt",
                    "functions " + std::to_string(count) + "\nunits " + std::to_string(units) + "\n");
    say("quorrix-game: translated " + std::to_string(count) + " functions into " + std::to_string(units) + " units\n");
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    Run run(argc, argv);
    run.applyToolControl();
    return run.finish(translate(run));
}
