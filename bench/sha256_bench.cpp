// sha256File over a large file, against BCrypt over the same bytes already in
// memory and against the system's sha256sum (run by the caller, whose time is
// passed in). Prints throughputs and ratios; the goal is that reading the file
// costs at most 10% (ratio file/memory >= 0.9).
//
//   sha256_bench.exe <file> [sha256sum seconds]
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "bench/bench_result.h"
#include "common/files.h"
#include "common/sha256.h"
#include "common/text.h"

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: sha256_bench <file> [sha256sum seconds]\n");
        return 2;
    }
    using Clock = std::chrono::steady_clock;
    const std::filesystem::path file = argv[1];
    const double megabytes = static_cast<double>(std::filesystem::file_size(file)) / (1024.0 * 1024.0);

    // Warm the page cache first so both runs read from memory-backed pages.
    quellmark::sha256File(file, {});

    auto start = Clock::now();
    const std::string fromFile = quellmark::sha256File(file, {});
    const double fileSeconds = std::chrono::duration<double>(Clock::now() - start).count();

    const std::string bytes = quellmark::readFileBytes(file);
    start = Clock::now();
    const std::string fromMemory = quellmark::sha256Hex(bytes);
    const double memorySeconds = std::chrono::duration<double>(Clock::now() - start).count();

    std::printf("sha256File       %8.1f MB/s  (%.3f s)  %s\n", megabytes / fileSeconds, fileSeconds, fromFile.c_str());
    std::printf("BCrypt in memory %8.1f MB/s  (%.3f s)  %s\n", megabytes / memorySeconds, memorySeconds,
                fromMemory.c_str());
    const double ratio = memorySeconds / fileSeconds;
    std::printf("ratio sha256File / in-memory: %.3f (goal >= 0.9)\n", ratio);
    quellmark::bench::printResult("sha256File speed / BCrypt over the same bytes in memory", ">= 0.90",
                                  quellmark::bench::formatted("%.3f", ratio), ratio >= 0.9);
    if (argc >= 3) {
        const double sumSeconds = _wtof(argv[2]);
        std::printf("sha256sum        %8.1f MB/s  (%.3f s)\n", megabytes / sumSeconds, sumSeconds);
        std::printf("ratio sha256File / sha256sum: %.3f\n", sumSeconds / fileSeconds);
    }
    return fromFile == fromMemory ? 0 : 1;
}
