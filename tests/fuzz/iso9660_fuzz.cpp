// Program extraction from a raw disc image, then the function-list scan of
// what came out, as the builder runs them. The input is the image from raw
// sector 16 (the volume descriptor) on; the 16 sectors before it are never
// read, so they are supplied as zeros rather than carried in every input.
// Findings here are crashes, sanitizer reports, hangs and runaway memory.
#include <sstream>

#include "builder/function_list_scan.h"
#include "builder/iso9660.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/support/demo_disc.h"

using namespace quellmark;
using namespace quellmark::fuzz;

namespace {

constexpr size_t systemAreaBytes = 16 * builder::rawSectorSize;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::istringstream image(std::string(systemAreaBytes, '\0') + bytesOf(data, size));
    std::string program;
    if (!accepts([&] {
            const std::string root = builder::readRootDirectory(image);
            program = builder::readProgramFromRoot(image, root, testing::demoProgramIdentifier);
        })) {
        return 0;
    }
    accepts([&] { builder::formatFunctionList(program, testing::demoProgramFile, testing::demoExtraSeeds()); });
    return 0;
}
