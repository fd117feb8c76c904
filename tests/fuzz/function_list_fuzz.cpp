// The function-list scan on arbitrary program files, against the test kit's
// independently written oracle: both must reject the same files, and for
// every other file write the same "functions.txt" byte for byte.
#include "builder/function_list_scan.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/support/demo_disc.h"
#include "tests/support/function_list.h"

using namespace quellmark;
using namespace quellmark::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string program = bytesOf(data, size);
    const std::string extraSeeds = testing::demoExtraSeeds();
    std::string list;
    const bool scanned = accepts([&] { list = builder::formatFunctionList(program, testing::demoProgramFile, extraSeeds); });
    std::string expected;
    const bool oracleScanned =
        accepts([&] { expected = testing::expectedFunctionList(program, testing::demoProgramFile, extraSeeds); });
    require(scanned == oracleScanned, "the scan and the oracle reject the same files");
    require(list == expected, "the scan writes the oracle's list");
    return 0;
}
