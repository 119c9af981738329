#pragma once
// The main window (750 x 700, fixed, minimisable, no caption text), of the
// class "바르도#". Runs until it is closed or the operator logs out.
#include "approval/terminal_services.h"

namespace morvalen::approval::win32 {

enum class MainWindowEnd { kClosed, kLogout };

MainWindowEnd RunMainWindow(TerminalServices& services, bool after_login);

}  // namespace morvalen::approval::win32
