#include "builder/steps/compile_jobs.h"

#include <gtest/gtest.h>

namespace quellmark::builder {
namespace {

constexpr uint64_t MiB = 1024 * 1024;
constexpr uint64_t GiB = 1024 * MiB;

TEST(CompileJobsTest, FollowsProcessorsAndFreeMemoryBetweenOneAndSixteen) {
    struct Case {
        uint32_t processors;
        uint64_t available;
        int32_t jobs;
    };
    const Case cases[] = {
        {2, 10 * GiB, 2},      // processors limit
        {16, 3000 * MiB, 2},   // 1100 MiB per compiler
        {32, 64 * GiB, 16},    // never more than 16 by itself
        {8, 1099 * MiB, 1},    // too little memory for one: still one
        {8, 2200 * MiB - 1, 1},
        {8, 2200 * MiB, 2},
        {0, 64 * GiB, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(compileJobCountFor(0, {c.processors, c.available}), c.jobs) << c.processors << " " << c.available;
    }
}

TEST(CompileJobsTest, APositiveJobsOptionWinsWithoutLimit) {
    EXPECT_EQ(compileJobCountFor(40, {2, 1 * GiB}), 40);
    EXPECT_EQ(compileJobCountFor(1, {32, 64 * GiB}), 1);
    EXPECT_EQ(compileJobCountFor(-3, {4, 64 * GiB}), 4);
}

TEST(CompileJobsTest, ThisMachineReportsProcessorsAndMemory) {
    const MachineCapacity machine = readMachineCapacity();
    EXPECT_GE(machine.logicalProcessors, 1u);
    EXPECT_GT(machine.availableMemoryBytes, 0u);
}

}  // namespace
}  // namespace quellmark::builder
