#pragma once
// One update program's process: Tollex.exe or Tollink.exe, chosen by the
// variant. Wires the Win32 adapters, the main window (with the launcher's
// settings panel) and the update run together, runs the message loop, and
// ends the process with exit code 0 when the window closes.
#include <windows.h>

#include "common/update_config.h"

namespace morvalen::apps {

// Runs the program to its end. A second copy of the same executable shows
// the refusal and returns 0 at once.
int RunUpdateProgram(HINSTANCE instance, common::ProgramVariant variant);

}  // namespace morvalen::apps
