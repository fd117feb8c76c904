#include "tests/support/expected_build.h"

#include <cstdio>
#include <stdexcept>

#include "builder/steps/base64.h"
#include "tests/support/crc32.h"
#include "tests/support/function_list.h"
#include "tests/support/json_build.h"
#include "tests/support/pe_image.h"
#include "tests/support/standin_outputs.h"

namespace quellmark::testing {
namespace {

const std::string& kitFile(const BuildInputs& inputs, const std::string& path) {
    for (const auto& [name, bytes] : inputs.kitFiles) {
        if (name == path) return bytes;
    }
    throw std::invalid_argument("no kit file " + path);
}

std::string lastComponent(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

std::string objectName(const std::string& source) { return source.substr(0, source.size() - 2) + ".o"; }

// The run-time state in each captured page is put back from the BIOS image;
// page 0 also gets a second range from elsewhere in the image and an empty
// range at its very end.
std::vector<Restore> restoresFor(int page) {
    const int64_t state = 0x100 + 8 * page;
    std::vector<Restore> restores{
        {state, static_cast<int64_t>(kernelPagesBase) + page * static_cast<int64_t>(kernelPageSize) + state, 64},
        {0xF00, 0x7F000 + 16 * page, 16},
    };
    if (page == 0) restores.push_back({static_cast<int64_t>(kernelPageSize), 0, 0});
    return restores;
}

std::string applyRestores(std::string page, const std::string& openbios, const std::vector<Restore>& restores) {
    for (const Restore& r : restores) {
        page.replace(static_cast<size_t>(r.offset), static_cast<size_t>(r.length),
                     openbios.substr(static_cast<size_t>(r.biosOffset), static_cast<size_t>(r.length)));
    }
    return page;
}

std::string moduleName(int page) {
    char name[16];
    std::snprintf(name, sizeof name, "kernel_%02d", page);
    return name;
}

JsonValue fieldsFor(int page) {
    char address[16];
    std::snprintf(address, sizeof address, "0x%08X", 0x80000000u + static_cast<unsigned>(page) * 0x1000u);
    return jsonObject({{"name", jsonText(moduleName(page))},
                       {"address", jsonText(address)},
                       {"size", jsonInteger(static_cast<int64_t>(kernelPageSize))},
                       {"bytes_b64", jsonText("")}});
}

void expectCompile(const BuildInputs& inputs, ExpectedBuild& build) {
    build.profiles = {
        {"game", {"-O2", "-fno-strict-aliasing", "-I@KIT/quorrix/runtime/include", "-I@WORK/generated",
                  "-DQUELLMARK_GAME=1"}},
        {"game_small", {"-Os", "-I@KIT/quorrix/runtime/include", "-DQUELLMARK_GAME=1"}},
    };
    for (int unit = 0; unit < inputs.compileUnits; ++unit) {
        const std::string source = generatedUnitName(unit);
        const std::string text =
            generatedUnit(unit, inputs.compileUnits, build.functionList, inputs.program, inputs.biosConfig);
        build.generated.emplace_back(source, text);
        const ProfileTemplate& profile = build.profiles[unit % 4 == 3 ? 1 : 0];
        build.units.push_back(
            {profile.name, source, objectName(source), text, compiledObject(text, objectFlags(profile.arguments))});
    }
}

void expectLink(const BuildInputs& inputs, ExpectedBuild& build) {
    std::vector<LinkPiece> pieces;
    for (const CompileUnit& unit : build.units) {
        build.linkInputs.push_back("@" + unit.object);
        pieces.push_back({"", unit.object, unit.objectBytes});
    }
    const std::string crt = "quorrix/runtime/lib/crt_quellmark.o";
    build.linkInputs.push_back(crt);
    pieces.push_back({"", lastComponent(crt), kitFile(inputs, crt)});
    const std::string archive = "quorrix/runtime/lib/libquorrix_rt.a";
    build.linkLibs = {"quorrix/runtime/lib/game_template.exe", archive, "-lwinmm", "-lopengl32"};
    pieces.push_back({"", lastComponent(archive), kitFile(inputs, archive)});
    pieces.push_back({"-lwinmm", "", ""});
    pieces.push_back({"-lopengl32", "", ""});
    build.linkArgs = {"-s", "-static", "-Wl,--subsystem,console"};
    build.linkManifest = linkManifest(build.linkArgs, pieces);
    build.normalizedExeSha256 = normalizedPeSha256(linkedExecutable(inputs.gameTemplate, build.linkManifest, 0, 0));
}

void expectKernel(const BuildInputs& inputs, ExpectedBuild& build) {
    const std::vector<std::pair<std::string, std::vector<int>>> files{{"kernel_boot.json", {0, 1}},
                                                                       {"kernel_shell.json", {2, 3}}};
    for (int page = 0; page < 4; ++page) build.pages.push_back(crc32Text(capturedPage(inputs.openbios, page)));
    build.pages.push_back(build.pages[1]);  // listed twice, wanted once
    for (const auto& [file, pages] : files) {
        KernelCapture capture{file, {}, "["};
        for (const int page : pages) {
            KernelRecord record;
            record.page = build.pages[static_cast<size_t>(page)];
            record.restores = restoresFor(page);
            record.restored = applyRestores(capturedPage(inputs.openbios, page), inputs.openbios, record.restores);
            record.crc32 = crc32Text(record.restored);
            record.fields = fieldsFor(page);
            JsonValue filled = record.fields;
            memberOf(filled, "bytes_b64") = jsonText(builder::base64Encode(record.restored));
            if (capture.text.size() > 1) capture.text += ", ";
            capture.text += writeJson(filled);
            build.kernelFiles.emplace_back(moduleName(page) + ".o", kernelObject(moduleName(page), record.restored));
            build.kernelModules.emplace_back(moduleName(page) + ".dll", kernelModule(moduleName(page), record.restored));
            capture.records.push_back(std::move(record));
        }
        capture.text += "]";
        build.captures.push_back(std::move(capture));
    }
}

}  // namespace

std::string objectFlags(const std::vector<std::string>& arguments) {
    std::string flags;
    for (const std::string& argument : arguments) {
        if (argument.rfind("-I", 0) == 0) continue;
        if (!flags.empty()) flags += ' ';
        flags += argument;
    }
    return flags;
}

ExpectedBuild expectBuild(const BuildInputs& inputs) {
    ExpectedBuild build;
    build.functionList = expectedFunctionList(inputs.program, inputs.programFile, inputs.extraSeeds);
    expectCompile(inputs, build);
    expectLink(inputs, build);
    expectKernel(inputs, build);
    return build;
}

}  // namespace quellmark::testing
