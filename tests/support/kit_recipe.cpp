/*
 * Turns an expected build into the recipe's JSON tree, storing digests where the build holds file
 * contents. kitRecipe assembles the top level and leaves the nested compile and kernel parts to
 * their own functions, which share two small helpers for lists of strings and tables of digests.
 * Array items and digest tables keep the order of the vectors they come from, so a stable recipe
 * depends on stable input order. Nothing here reads or writes a file; the caller prints the tree.
 */
#include "tests/support/kit_recipe.h"

#include "common/sha256.h"
#include "tests/support/json_build.h"

namespace quellmark::testing {
namespace {

// Keeps the order given, which matters for command arguments; an empty list gives an empty array.
JsonValue texts(const std::vector<std::string>& values) {
    std::vector<JsonValue> items;
    for (const std::string& value : values) items.push_back(jsonText(value));
    return jsonArray(std::move(items));
}

// Maps each name to the SHA-256 of its bytes. Names are not merged, so a repeated name would
// produce two members with the same key.
JsonValue digests(const std::vector<std::pair<std::string, std::string>>& files) {
    std::vector<JsonMember> members;
    for (const auto& [name, bytes] : files) members.push_back({name, jsonText(sha256Hex(bytes))});
    return jsonObject(std::move(members));
}

// Profiles are keyed by name and each unit refers to its profile by that name, so the argument
// lists are stored once and not per unit.
JsonValue compileSection(const ExpectedBuild& build) {
    std::vector<JsonMember> profiles;
    for (const ProfileTemplate& profile : build.profiles) profiles.push_back({profile.name, texts(profile.arguments)});
    std::vector<JsonValue> units;
    for (const CompileUnit& unit : build.units) {
        // The digest covers the object file the compiler should produce, not the source it is made
        // from.
        units.push_back(jsonObject({{"profile", jsonText(unit.profile)},
                                    {"source", jsonText(unit.source)},
                                    {"object", jsonText(unit.object)},
                                    {"sha256", jsonText(sha256Hex(unit.objectBytes))}}));
    }
    return jsonObject({{"profiles", jsonObject(std::move(profiles))}, {"units", jsonArray(std::move(units))}});
}

// Nests three levels deep: a capture file holds records, and a record holds the ranges to restore.
// Each level is collected in a local vector and moved into its parent once complete.
JsonValue kernelSection(const ExpectedBuild& build, int bootTimeoutSeconds, const std::string& cacheDir) {
    std::vector<JsonValue> pages;
    for (const std::string& crc : build.pages) pages.push_back(jsonObject({{"crc32", jsonText(crc)}}));
    std::vector<JsonValue> captures;
    for (const KernelCapture& capture : build.captures) {
        std::vector<JsonValue> records;
        for (const KernelRecord& record : capture.records) {
            std::vector<JsonValue> restores;
            // A record without restores still gets a "restore" member, holding an empty array.
            for (const Restore& r : record.restores) {
                restores.push_back(jsonObject({{"offset", jsonInteger(r.offset)},
                                               {"openbios_offset", jsonInteger(r.biosOffset)},
                                               {"length", jsonInteger(r.length)}}));
            }
            // "fields" is passed through as it stands, while the other members are built here from
            // plain values.
            records.push_back(jsonObject({{"page", jsonText(record.page)},
                                          {"restore", jsonArray(std::move(restores))},
                                          {"crc32", jsonText(record.crc32)},
                                          {"fields", record.fields}}));
        }
        // Hashes the same text that writeKit returns in captureTexts, so a test can check either
        // the bytes or the digest.
        captures.push_back(jsonObject({{"file", jsonText(capture.file)},
                                       {"records", jsonArray(std::move(records))},
                                       {"sha256", jsonText(sha256Hex(capture.text))}}));
    }
    // Only the module names are recorded. The kernel files, by contrast, are listed with digests
    // of their contents.
    std::vector<std::string> modules;
    for (const auto& module : build.kernelModules) modules.push_back(module.first);
    return jsonObject({{"cache_dir", jsonText(cacheDir)},
                       {"pages", jsonArray(std::move(pages))},
                       {"boot_timeout_seconds", jsonInteger(bootTimeoutSeconds)},
                       {"captures", jsonArray(std::move(captures))},
                       {"files", digests(build.kernelFiles)},
                       {"modules", texts(modules)}});
}

}  // namespace

// disc.sha256 and disc.programSha256 arrive already computed and cover different things: the whole
// image as written and the program alone.
JsonValue kitRecipe(const RecipeDisc& disc, const ExpectedBuild& build, int bootTimeoutSeconds,
                    const std::string& cacheDir, const std::vector<std::pair<std::string, std::string>>& kitFiles) {
    // Under "seeds", the digest belongs to the complete function list of the expected build, not
    // to the extra seeds file named beside it. Member order here is the order in which prettyJson
    // prints the sections.
    return jsonObject({
        {"version", jsonText(recipeVersion)},
        {"disc", jsonObject({{"size", jsonInteger(static_cast<int64_t>(disc.size))}, {"sha256", jsonText(disc.sha256)}})},
        {"exe", jsonObject({{"iso_name", jsonText(disc.programIdentifier)},
                            {"sha256", jsonText(disc.programSha256)},
                            {"file", jsonText(disc.programFile)}})},
        {"seeds", jsonObject({{"extra", jsonText(extraSeedsPath)}, {"sha256", jsonText(sha256Hex(build.functionList))}})},
        {"recompile", jsonObject({{"generated", digests(build.generated)}})},
        {"compile", compileSection(build)},
        {"link", jsonObject({{"inputs", texts(build.linkInputs)},
                             {"libs", texts(build.linkLibs)},
                             {"args", texts(build.linkArgs)},
                             {"normalized_sha256", jsonText(build.normalizedExeSha256)}})},
        {"kernel", kernelSection(build, bootTimeoutSeconds, cacheDir)},
        {"kit", jsonObject({{"files", digests(kitFiles)}})},
    });
}

}  // namespace quellmark::testing
