#pragma once
// Child windows of the programs' windows, of the system's classes or their
// own: made the same way, at a place of the parent's client area, named by
// control id, in the font given.
#include <windows.h>

namespace morvalen::ui::win32 {

// The rectangle of width x height with its top left corner at (x, y).
constexpr RECT Place(int x, int y, int width, int height) { return {x, y, x + width, y + height}; }

// A child window of parent at place (parent client coordinates); WS_CHILD is
// added to style, and `font`, when there is one, is set without a repaint.
// nullptr when it cannot be made.
HWND CreateChild(HWND parent, const wchar_t* window_class, const wchar_t* text, DWORD style, int id, RECT place,
                 HFONT font = nullptr);
// The child's place in its parent's client area, also while it is hidden.
RECT PlaceInParent(HWND child);
// Tells the parent of control that it was double-clicked, as a notifying
// static control does (WM_COMMAND with STN_DBLCLK).
LRESULT ReportDoubleClick(HWND control);

}  // namespace morvalen::ui::win32
