#pragma once
// A progress bar drawn in the dark style: a dark track with a blue bar. It
// answers the progress messages the common control does (PBM_SETRANGE32,
// PBM_SETPOS, PBM_GETPOS, PBM_GETRANGE), so tests read it the usual way.
#include <windows.h>

namespace morvalen::ui::win32 {

// Registers the class once per process; false when that fails.
bool RegisterProgressBarClass(HINSTANCE instance);
HWND CreateProgressBar(HWND parent, int id, RECT place);

}  // namespace morvalen::ui::win32
