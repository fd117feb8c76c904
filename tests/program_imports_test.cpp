// Windows looks for a DLL that is not one of its known DLLs in the
// program's own folder first, so the programs import only known DLLs and
// load every other one from the system folder. This reads their import
// tables and names any DLL outside that short list.
#include <gtest/gtest.h>

#include <set>

#include "common/files.h"
#include "common/text.h"
#include "tests/support/pe_image.h"

namespace quellmark {
namespace {

// Known DLLs of Windows 10 that the programs may import; the loader always
// takes them from the system folder.
const std::set<std::string> knownDlls = {"kernel32.dll", "user32.dll", "gdi32.dll",   "shell32.dll",
                                         "msvcrt.dll",   "advapi32.dll", "ole32.dll",   "oleaut32.dll"};

TEST(ProgramImportsTest, EveryProgramImportsOnlyKnownDlls) {
    for (const wchar_t* program :
         {QUELLMARK_QUELLMARKLAUNCHER_EXE, QUELLMARK_QUELLMARKBUILDER_EXE, QUELLMARK_QUELLMARKDISCIMPORT_EXE}) {
        SCOPED_TRACE(std::filesystem::path(program).filename().string());
        std::set<std::string> imported;
        for (const std::string& name : testing::importedDllNames(readFileBytes(program))) imported.insert(asciiLower(name));
        // The tables were found: every program imports kernel32.
        EXPECT_TRUE(imported.contains("kernel32.dll"));
        for (const std::string& name : imported) {
            EXPECT_TRUE(knownDlls.contains(name)) << "imports " << name << ", which Windows looks for beside the program";
        }
    }
}

}  // namespace
}  // namespace quellmark
