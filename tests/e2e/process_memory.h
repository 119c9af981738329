#pragma once
// This process's memory as Linux counts it, for the memory checks of the
// update run: "VmRSS" (resident now) or "VmHWM" (the most resident so far)
// of /proc/self/status, in kB; -1 when it is not there.
#include <fstream>
#include <string>

namespace morvalen::testing {

inline long ProcessStatusKb(const std::string& name) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(name + ":", 0) == 0) return std::stol(line.substr(name.size() + 1));
  return -1;
}

}  // namespace morvalen::testing
