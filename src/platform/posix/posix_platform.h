/*
 * Get passes the members to Platform in a fixed order, with windows filling two places, the fourth
 * and the sixth, since that one object also stands for the processes.
 */
#pragma once
// Owns the native adapters and hands them out as one Platform.
#include <filesystem>

#include "platform/pe_file_version_reader.h"
#include "platform/platform.h"
#include "platform/posix/memory_ocx_registrar.h"
#include "platform/posix/memory_registry.h"
#include "platform/posix/memory_shell_links.h"
#include "platform/posix/memory_system_info.h"
#include "platform/posix/memory_windows.h"
#include "platform/posix/posix_clock.h"
#include "platform/posix/posix_file_system.h"
#include "platform/posix/recording_shell_start.h"
#include "platform/standard_random.h"

namespace morvalen::platform {

class PosixPlatform {
 public:
  explicit PosixPlatform(std::filesystem::path root) : files(std::move(root)) {}
  PosixPlatform(const PosixPlatform&) = delete;
  PosixPlatform& operator=(const PosixPlatform&) = delete;

  Platform Get() {
    return {files, clock, random, windows, versions, windows, registry, system, ocx, shell_links, shell};
  }

  PosixFileSystem files;
  PosixClock clock;
  StandardRandom random;
  MemoryWindows windows;  // also the processes that own them
  // versions and shell_links are built from files, which works because files is declared, and so
  // constructed, first.
  PeFileVersionReader versions{files};
  MemoryRegistry registry;
  MemorySystemInfo system;
  MemoryOcxRegistrar ocx;
  MemoryShellLinks shell_links{files};
  RecordingShellStart shell;
};

}  // namespace morvalen::platform
