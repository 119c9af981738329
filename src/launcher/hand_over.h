#pragma once
// The launcher's hand-over to Tollex: once Tollex is up to date, Tollink
// starts it with the four arguments Tollink itself was given, a blank one as
// a single blank, so that a logon start passes the logon arguments on.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/update_config.h"
#include "platform/file_system.h"
#include "platform/shell_start.h"

namespace morvalen::launcher {

// C:\Morvalen\Update\Tollex.exe, the program handed over to.
std::string TollexPath();

// ExecParam1..4 in order; an argument that is blank after trimming becomes
// " ", any other is passed unchanged.
std::array<std::string, 4> HandOverArguments(const common::UpdateConfig& config);

// Starts Tollex.exe through the shell with those arguments, no working
// folder, owned by `owner`. A missing Tollex.exe starts nothing: 0, else the
// shell's start result.
std::int64_t StartTollex(platform::ShellStart& shell, platform::FileSystem& files,
                         const common::UpdateConfig& config, platform::WindowHandle owner);

}  // namespace morvalen::launcher
