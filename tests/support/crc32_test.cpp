#include "tests/support/crc32.h"

#include <gtest/gtest.h>

namespace quellmark::testing {
namespace {

TEST(Crc32Test, MatchesTheCheckValue) {
    EXPECT_EQ(crc32Text("123456789"), "CBF43926");
    EXPECT_EQ(crc32Text(""), "00000000");
}

}  // namespace
}  // namespace quellmark::testing
