// File and folder names that the recipe gives relative to the folder a step
// works in. A name that could leave that folder (absolute, with a drive or a
// root, or with a ".." part) would let a step write or delete files anywhere,
// so every such name is checked where it is read, before it is used.
#pragma once

#include <filesystem>
#include <string>

namespace quellmark::builder {

// The name as a path; anything that could leave the folder fails with
// "Invalid path in recipe: <value>".
std::filesystem::path recipeRelativePath(const std::string& value);

}  // namespace quellmark::builder
