// How many compilers run at once: the --jobs value when given, otherwise as
// many as there are processors and 1100 MiB of free memory each, 1 to 16.
#pragma once

#include <cstdint>

namespace quellmark::builder {

struct MachineCapacity {
    uint32_t logicalProcessors = 0;
    uint64_t availableMemoryBytes = 0;
};

// The arithmetic alone, for any machine.
int32_t compileJobCountFor(int32_t jobsOption, const MachineCapacity& machine);

// What this machine offers now: processors and available (not total) physical memory.
MachineCapacity readMachineCapacity();

// compileJobCountFor with the builder's --jobs value and this machine.
int32_t compileJobCount(int32_t jobsOption);

}  // namespace quellmark::builder
