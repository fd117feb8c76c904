// The line a benchmark prints for each figure that has a goal, besides its
// own report, so that scripts/bench can gather every benchmark's figures
// into one table:  "result: <figure> | <goal> | <measured> | met" (or "not met").
#pragma once

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace quellmark::bench {

inline void printResult(const std::string& figure, const std::string& goal, const std::string& measured, bool met) {
    std::printf("result: %s | %s | %s | %s\n", figure.c_str(), goal.c_str(), measured.c_str(), met ? "met" : "not met");
    std::fflush(stdout);
}

inline std::string formatted(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

inline double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 != 0 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

inline double minimum(const std::vector<double>& values) {
    return values.empty() ? 0 : *std::min_element(values.begin(), values.end());
}

}  // namespace quellmark::bench
