#pragma once
// The operating-system services the portable core is given. Core code takes
// this by reference; tests hand it fakes, the programs the real adapters.
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/file_version_reader.h"
#include "platform/ocx_registrar.h"
#include "platform/process_control.h"
#include "platform/random_source.h"
#include "platform/registry.h"
#include "platform/shell_links.h"
#include "platform/shell_start.h"
#include "platform/system_info.h"
#include "platform/window_finder.h"

namespace morvalen::platform {

struct Platform {
  FileSystem& files;
  Clock& clock;
  RandomSource& random;
  WindowFinder& windows;
  FileVersionReader& versions;
  ProcessControl& processes;
  Registry& registry;
  SystemInfo& system;
  OcxRegistrar& ocx;
  ShellLinks& shell_links;
  ShellStart& shell;
};

}  // namespace morvalen::platform
