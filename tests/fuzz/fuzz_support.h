// What every fuzz target shares: the input as a byte string, the errors a
// parser may raise for bad input (caught: they are the product's answer to
// it), and a hard stop when a property that must hold for every input does
// not (libFuzzer keeps the input that caused it).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace quellmark::fuzz {

inline std::string bytesOf(const uint8_t* data, size_t size) { return {reinterpret_cast<const char*>(data), size}; }

// Runs action: true when it completed, false when it rejected the input with
// an error meant for the user (std::runtime_error and its kin) or a number
// conversion's std::invalid_argument / std::out_of_range. Anything else
// escapes and is a finding.
template <typename Action>
bool accepts(Action&& action) {
    try {
        action();
        return true;
    } catch (const std::runtime_error&) {
    } catch (const std::invalid_argument&) {
    } catch (const std::out_of_range&) {
    }
    return false;
}

[[noreturn]] inline void propertyBroken(const char* what) {
    std::fprintf(stderr, "fuzz property broken: %s\n", what);
    std::abort();
}

inline void require(bool holds, const char* what) {
    if (!holds) propertyBroken(what);
}

}  // namespace quellmark::fuzz
