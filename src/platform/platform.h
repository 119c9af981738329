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
#include "platform/unavailable_services.h"
#include "platform/window_finder.h"

namespace morvalen::platform {

// The services after `versions` may be left out; they then answer as on a
// system without them.
struct Platform {
  FileSystem& files;
  Clock& clock;
  RandomSource& random;
  WindowFinder& windows;
  FileVersionReader& versions;
  ProcessControl& processes = UnavailableProcessControl();
  Registry& registry = UnavailableRegistry();
  SystemInfo& system = UnavailableSystemInfo();
  OcxRegistrar& ocx = UnavailableOcxRegistrar();
  ShellLinks& shell_links = UnavailableShellLinks();
  ShellStart& shell = UnavailableShellStart();
};

}  // namespace morvalen::platform
