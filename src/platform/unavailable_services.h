#pragma once
// Services as on a system that lacks them: every call answers with its
// failure value (no process, no key, no folder, nothing started). A Platform
// built without some of the newer services gets these in their place.
#include "platform/ocx_registrar.h"
#include "platform/process_control.h"
#include "platform/registry.h"
#include "platform/shell_links.h"
#include "platform/shell_start.h"
#include "platform/system_info.h"

namespace morvalen::platform {

ProcessControl& UnavailableProcessControl();
Registry& UnavailableRegistry();
SystemInfo& UnavailableSystemInfo();
OcxRegistrar& UnavailableOcxRegistrar();
ShellLinks& UnavailableShellLinks();
ShellStart& UnavailableShellStart();

}  // namespace morvalen::platform
