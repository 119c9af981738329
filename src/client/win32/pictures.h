#pragma once
// The pictures of the main window, drawn in code at their designed sizes: the
// product logo (a 107 x 27 word mark above a 107 x 82 emblem) and the 26 x 18
// progress picture.
#include <windows.h>

namespace morvalen::client::win32 {

// Registers the picture class once per process; false when that fails.
// A picture reports a double-click to its parent as WM_COMMAND with
// STN_DBLCLK, as a notifying static control does.
bool RegisterPictureClass(HINSTANCE instance);
// The progress picture as a child window.
HWND CreateProgressPicture(HWND parent, int id, RECT place);

// The logo's two parts, as a panel paints them.
void DrawLogoMark(HDC dc, RECT area);
void DrawLogoEmblem(HDC dc, RECT area);
// The program's icon (the emblem) of size x size pixels; nullptr on failure.
// The caller owns it.
HICON CreateProgramIcon(int size);

}  // namespace morvalen::client::win32
