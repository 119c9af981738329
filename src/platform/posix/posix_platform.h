#pragma once
// Owns the native adapters and hands them out as one Platform.
#include <filesystem>

#include "platform/no_file_version_reader.h"
#include "platform/platform.h"
#include "platform/posix/memory_windows.h"
#include "platform/posix/posix_clock.h"
#include "platform/posix/posix_file_system.h"
#include "platform/standard_random.h"

namespace morvalen::platform {

class PosixPlatform {
 public:
  explicit PosixPlatform(std::filesystem::path root) : files(std::move(root)) {}
  PosixPlatform(const PosixPlatform&) = delete;
  PosixPlatform& operator=(const PosixPlatform&) = delete;

  Platform Get() { return {files, clock, random, windows, versions}; }

  PosixFileSystem files;
  PosixClock clock;
  StandardRandom random;
  MemoryWindows windows;
  NoFileVersionReader versions;
};

}  // namespace morvalen::platform
