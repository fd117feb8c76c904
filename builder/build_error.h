// The builder's error type. Every failure a user can act on is thrown as a
// BuildError carrying the one sentence the launcher shows; the top level
// turns it (and any other standard error) into the single "ERROR" line.
#pragma once

#include <stdexcept>
#include <string>

namespace quellmark::builder {

class BuildError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

[[noreturn]] void failBuild(const std::string& message);

}  // namespace quellmark::builder
