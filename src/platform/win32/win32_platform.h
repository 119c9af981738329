/*
 * Each adapter is a plain member, built and destroyed with the Win32Platform. Get passes all
 * eleven of them in one brace list, which must follow the order of Platform's own fields.
 */
#pragma once
// Owns the Win32 adapters and hands them out as one Platform.
#include "platform/platform.h"
#include "platform/standard_random.h"
#include "platform/win32/win32_clock.h"
#include "platform/win32/win32_file_system.h"
#include "platform/win32/win32_file_version_reader.h"
#include "platform/win32/win32_ocx_registrar.h"
#include "platform/win32/win32_process_control.h"
#include "platform/win32/win32_registry.h"
#include "platform/win32/win32_shell_links.h"
#include "platform/win32/win32_shell_start.h"
#include "platform/win32/win32_system_info.h"
#include "platform/win32/win32_window_finder.h"

namespace morvalen::platform {

class Win32Platform {
 public:
  // Copying is deleted, so one Win32Platform cannot be duplicated into a second set of adapters.
  Win32Platform() = default;
  Win32Platform(const Win32Platform&) = delete;
  Win32Platform& operator=(const Win32Platform&) = delete;

  Platform Get() {
    // The order here must match Platform's fields; if two neighbouring entries were swapped, their
    // adapters would be handed to the wrong places.
    return {files, clock, random, windows, versions, processes, registry, system, ocx, shell_links, shell};
  }

  Win32FileSystem files;
  Win32Clock clock;
  StandardRandom random;
  Win32WindowFinder windows;
  Win32FileVersionReader versions;
  Win32ProcessControl processes;
  Win32Registry registry;
  Win32SystemInfo system;
  Win32OcxRegistrar ocx;
  Win32ShellLinks shell_links;
  Win32ShellStart shell;
};

}  // namespace morvalen::platform
