#include "builder/recipe_path.h"

#include "builder/build_error.h"
#include "common/text.h"

namespace quellmark::builder {
namespace {

// "..", and also "...", ".. " and the like: the system drops trailing dots
// and spaces from names, so any part made only of them may climb out. "."
// stays where it is.
bool climbsOut(const std::wstring& part) {
    return part.size() > 1 && part.find_first_not_of(L". ") == std::wstring::npos;
}

}  // namespace

std::filesystem::path recipeRelativePath(const std::string& value) {
    const std::filesystem::path path = utf8ToWide(value);
    bool valid = !path.has_root_name() && !path.has_root_directory();
    for (const std::filesystem::path& part : path) valid = valid && !climbsOut(part.native());
    if (!valid) failBuild("Invalid path in recipe: " + value);
    return path;
}

}  // namespace quellmark::builder
