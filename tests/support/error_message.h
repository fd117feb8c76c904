// The message of the error an action throws, or "(no error)".
#pragma once

#include <exception>
#include <functional>
#include <string>

namespace quellmark::testing {

inline std::string errorMessage(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "(no error)";
}

}  // namespace quellmark::testing
