#include "builder/options.h"

#include "builder/build_error.h"
#include "common/text.h"

namespace quellmark::builder {

BuilderOptions parseOptions(const std::vector<std::wstring>& arguments) {
    BuilderOptions options;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::wstring& option = arguments[i];
        if (option == L"--keep-work") {
            options.keepWork = true;
            continue;
        }
        if (option != L"--root" && option != L"--disc" && option != L"--log" && option != L"--jobs") {
            failBuild("Unknown option " + wideToUtf8(option));
        }
        if (i + 1 >= arguments.size()) failBuild("Missing value for " + wideToUtf8(option));
        const std::wstring& value = arguments[++i];
        if (option == L"--root") {
            options.root = std::filesystem::absolute(value);
        } else if (option == L"--disc") {
            options.disc = std::filesystem::absolute(value);
        } else if (option == L"--log") {
            options.log = std::filesystem::absolute(value);
        } else {
            // Like the C runtime: leading blanks and a sign are fine, reading stops at the first non-digit.
            options.jobs = std::stoi(value);
        }
    }
    return options;
}

}  // namespace quellmark::builder
