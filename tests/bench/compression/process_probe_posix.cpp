/*
 * Reads this process's memory and processor figures on POSIX. Resident bytes come from the VmRSS
 * line of /proc/self/status. Peak bytes and processor seconds come from getrusage, either for the
 * process itself or for its ended children, with user and system time added together.
 */
#include <sys/resource.h>

#include <fstream>
#include <string>

#include "process_probe.h"

namespace morvalen::bench {
namespace {

// A "Vm...:   1234 kB" line of /proc/self/status.
std::uint64_t StatusKilobytes(const std::string& key) {
  std::ifstream status("/proc/self/status");
  std::string word;
  while (status >> word) {
    if (word == key) {
      std::uint64_t kb = 0;
      status >> kb;
      // A line "VmRSS: 1234 kB" gives 1234 x 1024 = 1,263,616 bytes; a value that does not parse
      // leaves kb at 0.
      return kb * 1024;
    }
  }
  // Also reached when the file cannot be opened, so a missing /proc reads as 0.
  return 0;
}

double Seconds(const rusage& usage) {
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

}  // namespace

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return Seconds(usage);
}

double ChildCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  return Seconds(usage);
}

std::uint64_t ResidentBytes() { return StatusKilobytes("VmRSS:"); }

std::uint64_t PeakResidentBytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<std::uint64_t>(usage.ru_maxrss) * 1024;
}

}  // namespace morvalen::bench
