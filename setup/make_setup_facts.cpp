// make_setup_facts <staged payload> <facts header> <engine file name>
// make_setup_facts --list <staged payload> <list file>
//
// Run by make_installer.cmake when the installer is made (under Wine when
// cross-compiling): writes the NSIS header of setup's facts
// (setup/installer_facts.h), and the list of the files the installer
// carries, which the engine places and lists (setup/payload_placement.h).
#include <cstdio>
#include <exception>
#include <string>

#include "common/files.h"
#include "common/text.h"
#include "setup/installed_files.h"
#include "setup/installer_facts.h"

int wmain(int argc, wchar_t** argv) {
    using namespace quellmark;
    try {
        if (argc == 4 && std::wstring(argv[1]) == L"--list") {
            setup::writePathList(argv[3], setup::payloadFiles(argv[2]), {briefFileWait, {}});
            return 0;
        }
        if (argc == 4) {
            writeFileAtomic(argv[2], setup::nsisHeader(setup::installerFacts(argv[1], wideToUtf8(argv[3]))));
            return 0;
        }
        std::fprintf(stderr, "Use: make_setup_facts <payload> <header> <engine name> | --list <payload> <list>\n");
        return 2;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "make_setup_facts: %s\n", error.what());
        return 1;
    }
}
