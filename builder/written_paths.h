// Every file a build writes below the installation folder, as templates in
// which "{...}" stands for the names a recipe gives: a path of members,
// "[]" after an array (each element) and "{}" after an object (each key).
// The builder checks an installation folder against the deepest of them
// before it changes anything (driver.cpp); the installer is made with the
// same list (setup/installer/deepest_path.cmake reads it from this file,
// one template a line), so the two cannot count differently. A step that
// writes a file deeper than these adds its template here. Not counted: the
// names the game gives its own files in the first start's run folder
// (capture documents, memory cards), which no recipe knows.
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
    "work/kernel-run/saves/",
    "game/cache/{kernel.cache_dir}/{kernel.modules[]}",
    "game/cache/{kernel.cache_dir}/{kernel.files{}}",
};
// clang-format on

// The longest of those paths for this recipe, relative to the installation
// folder, with backslashes.
std::filesystem::path deepestWrittenPath(const JsonValue& recipe);

}  // namespace quellmark::builder
