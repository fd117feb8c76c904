// Writes a kit installation from the command line, for the demo and the
// benchmarks:
//
//   make_kit.exe <root> [--disc-size <bytes>] [--units <n>] [--prebuilt]
//                [--builder <exe>] [--launcher <exe>] [--boot-timeout <s>]
//                [--control <stem>.<key>=<value>]...
//
// The stand-ins are taken from make_kit's own folder. Prints the disc
// image's size and SHA-256 (the launcher's disc constants for the demo).
#include <windows.h>

#include <cstdio>
#include <string>

#include "common/locations.h"
#include "common/text.h"
#include "tests/support/kit.h"

namespace {

using namespace quellmark;
using namespace quellmark::testing;

int usage() {
    std::fprintf(stderr,
                 "usage: make_kit <root> [--disc-size <bytes>] [--units <n>] [--prebuilt] [--builder <exe>]\n"
                 "                [--launcher <exe>] [--boot-timeout <seconds>] [--control <stem>.<key>=<value>]...\n");
    return 2;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) return usage();
    KitOptions options;
    options.standins = executablePath().parent_path();
    try {
        for (int i = 2; i < argc; ++i) {
            const std::wstring option = argv[i];
            const bool hasValue = i + 1 < argc;
            if (option == L"--prebuilt") {
                options.prebuilt = true;
            } else if (!hasValue) {
                return usage();
            } else if (option == L"--disc-size") {
                options.discSize = std::stoull(argv[++i]);
            } else if (option == L"--units") {
                options.compileUnits = std::stoi(argv[++i]);
            } else if (option == L"--builder") {
                options.builderExe = argv[++i];
            } else if (option == L"--launcher") {
                options.launcherExe = argv[++i];
            } else if (option == L"--boot-timeout") {
                options.bootTimeoutSeconds = std::stoi(argv[++i]);
            } else if (option == L"--control") {
                options.control.push_back(wideToUtf8(argv[++i]));
            } else {
                return usage();
            }
        }
        const KitInfo kit = writeKit(argv[1], options);
        std::printf("root=%s\ndisc_size=%llu\ndisc_sha256=%s\n", pathToUtf8(kit.root).c_str(),
                    static_cast<unsigned long long>(kit.discSize), kit.discSha256.c_str());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "make_kit: %s\n", error.what());
        return 1;
    }
    return 0;
}
