#include "builder/steps/compile_jobs.h"

#include <windows.h>

#include <algorithm>

namespace quellmark::builder {
namespace {

constexpr uint64_t memoryPerCompilerMiB = 1100;
constexpr uint64_t maximumAutomaticJobs = 16;

}  // namespace

int32_t compileJobCountFor(int32_t jobsOption, const MachineCapacity& machine) {
    if (jobsOption >= 1) return jobsOption;  // the user's choice has no upper limit
    const uint64_t memoryJobs = (machine.availableMemoryBytes >> 20) / memoryPerCompilerMiB;
    uint64_t jobs = std::min<uint64_t>(machine.logicalProcessors, memoryJobs);
    jobs = std::clamp<uint64_t>(jobs, 1, maximumAutomaticJobs);
    return static_cast<int32_t>(jobs);
}

MachineCapacity readMachineCapacity() {
    SYSTEM_INFO system{};
    GetSystemInfo(&system);
    MEMORYSTATUSEX memory{};
    memory.dwLength = sizeof memory;
    GlobalMemoryStatusEx(&memory);
    return {system.dwNumberOfProcessors, memory.ullAvailPhys};
}

int32_t compileJobCount(int32_t jobsOption) {
    if (jobsOption >= 1) return jobsOption;
    return compileJobCountFor(jobsOption, readMachineCapacity());
}

}  // namespace quellmark::builder
