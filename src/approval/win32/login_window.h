#pragma once
// The login window (750 x 700, fixed, no caption text): business number,
// authentication number, the login button and the version label on a drawn
// background. Runs until the login is accepted or the window is closed.
#include "approval/terminal_services.h"

namespace morvalen::approval::win32 {

// True when a login was accepted (the store data is saved by then).
bool RunLoginWindow(TerminalServices& services);

}  // namespace morvalen::approval::win32
