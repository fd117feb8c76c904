// Every file a build writes below the installation folder, as templates in
// which "{...}" stands for the names a recipe gives: a path of members,
// "[]" after an array (each element) and "{}" after an object (each key);
// or, as a number, for that many characters of a name no recipe gives.
// The builder checks an installation folder against the deepest of them
// before it changes anything (driver.cpp); the installer is made with the
// same list (setup/installer_facts.cpp asks deepestWrittenPath), so the two
// cannot count differently. A step that
// writes a file deeper than these adds its template here. The game names
// the files it writes in the first start's run folder (its capture
// documents, its memory cards) itself: 32 characters are set aside for each
// such name.
#pragma once

#include <filesystem>

#include "common/json.h"

namespace quellmark::builder {

// clang-format off
inline constexpr const char* writtenPathTemplates[] = {
    "work/generated/{compile.units[].source}",
    "work/obj/{compile.units[].object}",
    "work/kernel/{kernel.captures[].file}",
    "work/kernel/{kernel.captures[].file}.tmp",
    "work/kernel-run/overlay_captures.json",
    "work/kernel-run/overlay_captures.json.d/{32}",
    "work/kernel-run/saves/{32}",
    "game/cache/{kernel.cache_dir}/{kernel.modules[]}",
    "game/cache/{kernel.cache_dir}/{kernel.files{}}",
};
// clang-format on

// The longest of those paths for this recipe, relative to the installation
// folder, with backslashes.
std::filesystem::path deepestWrittenPath(const JsonValue& recipe);

}  // namespace quellmark::builder
