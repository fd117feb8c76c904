// The window thread's COM apartment: single-threaded while the object
// lives, gone again after it, and a second one on the same thread balanced.
#include "launcher/com_apartment.h"

#include <gtest/gtest.h>

#include <thread>

namespace quellmark::launcher {
namespace {

bool inSingleThreadedApartment() {
    APTTYPE type{};
    APTTYPEQUALIFIER qualifier{};
    return SUCCEEDED(CoGetApartmentType(&type, &qualifier)) && (type == APTTYPE_STA || type == APTTYPE_MAINSTA);
}

TEST(ComApartmentTest, TheThreadIsSingleThreadedWhileTheObjectLives) {
    // A thread of its own, so nothing the test runner did to its thread counts.
    std::thread([] {
        EXPECT_FALSE(inSingleThreadedApartment());
        {
            const ComApartment outer;
            EXPECT_TRUE(inSingleThreadedApartment());
            { const ComApartment inner; }
            EXPECT_TRUE(inSingleThreadedApartment());
        }
        APTTYPE type{};
        APTTYPEQUALIFIER qualifier{};
        EXPECT_EQ(CoGetApartmentType(&type, &qualifier), CO_E_NOTINITIALIZED);
    }).join();
}

}  // namespace
}  // namespace quellmark::launcher
