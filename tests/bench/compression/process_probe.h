#pragma once
// Resident memory and processor time of this process and its children, for
// the benchmark's figures. Processor time keeps the comparison fair on a
// machine that other work keeps busy.
#include <cstdint>

namespace morvalen::bench {

// Bytes resident now.
std::uint64_t ResidentBytes();
// Highest resident bytes so far in this process.
std::uint64_t PeakResidentBytes();
// User and system processor seconds used by this process so far.
double CpuSeconds();
// The same for the child processes that have ended (0 where not known).
double ChildCpuSeconds();

}  // namespace morvalen::bench
