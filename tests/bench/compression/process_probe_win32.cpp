/*
 * Gives the same probe figures on Windows. Resident and peak bytes are the working-set sizes from
 * GetProcessMemoryInfo, processor time is kernel plus user time from GetProcessTimes, and child
 * time is always 0.
 */
#include <windows.h>

#include <psapi.h>

#include "process_probe.h"

namespace morvalen::bench {
namespace {

PROCESS_MEMORY_COUNTERS Counters() {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  ::GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof counters);
  return counters;
}

}  // namespace

std::uint64_t ResidentBytes() { return Counters().WorkingSetSize; }
std::uint64_t PeakResidentBytes() { return Counters().PeakWorkingSetSize; }

double CpuSeconds() {
  FILETIME created, exited, kernel, user;
  if (!::GetProcessTimes(::GetCurrentProcess(), &created, &exited, &kernel, &user)) return 0;
  auto seconds = [](const FILETIME& t) {
    // FILETIME counts 100-nanosecond units, so the two joined 32-bit halves are divided by 1e7.
    return static_cast<double>((static_cast<std::uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 1e7;
  };
  return seconds(kernel) + seconds(user);
}

double ChildCpuSeconds() { return 0; }

}  // namespace morvalen::bench
