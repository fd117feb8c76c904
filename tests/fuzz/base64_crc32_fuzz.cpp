// Base64 and CRC-32 of the kernel capture files on arbitrary bytes: the
// encoding has the padded length and decodes back to the bytes, the lenient
// decoder takes any text (captured pages are whatever the game wrote), and
// the CRC-32 agrees with the test kit's bitwise oracle.
#include "builder/steps/base64.h"
#include "builder/steps/crc32.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/support/crc32.h"

using namespace quellmark;
using namespace quellmark::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes = bytesOf(data, size);
    const std::string encoded = builder::base64Encode(bytes);
    require(encoded.size() == (bytes.size() + 2) / 3 * 4, "the encoding has the padded length");
    require(builder::base64DecodeLenient(encoded) == bytes, "decoding undoes encoding");
    builder::base64DecodeLenient(bytes);
    require(builder::crc32Hex(bytes) == testing::crc32Text(bytes), "the CRC-32 agrees with the oracle");
    return 0;
}
