#pragma once
// Owns the Win32 adapters and hands them out as one Platform.
#include "platform/no_file_version_reader.h"
#include "platform/platform.h"
#include "platform/standard_random.h"
#include "platform/win32/win32_clock.h"
#include "platform/win32/win32_file_system.h"
#include "platform/win32/win32_window_finder.h"

namespace morvalen::platform {

class Win32Platform {
 public:
  Win32Platform() = default;
  Win32Platform(const Win32Platform&) = delete;
  Win32Platform& operator=(const Win32Platform&) = delete;

  Platform Get() { return {files, clock, random, windows, versions}; }

  Win32FileSystem files;
  Win32Clock clock;
  StandardRandom random;
  Win32WindowFinder windows;
  NoFileVersionReader versions;
};

}  // namespace morvalen::platform
