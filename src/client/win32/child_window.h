#pragma once
// The child windows of the update programs' own classes (panels, pictures,
// progress bars, painted labels) and the controls placed on them: made the
// same way, at a place of the parent's client area, named by control id.
#include <windows.h>

namespace morvalen::client::win32 {

// Registers a child window class once per process, with the arrow cursor;
// returns its atom, also when it was registered before, or 0 on failure.
ATOM RegisterChildClass(HINSTANCE instance, const wchar_t* name, WNDPROC procedure, UINT class_style = 0);
// A child window of parent at place (parent client coordinates); WS_CHILD is
// added to style. nullptr when it cannot be made.
HWND CreateChild(HWND parent, const wchar_t* window_class, const wchar_t* text, DWORD style, int id, RECT place);
// The child's place in its parent's client area, also while it is hidden.
RECT PlaceInParent(HWND child);
// Tells the parent of control that it was double-clicked, as a notifying
// static control does (WM_COMMAND with STN_DBLCLK).
LRESULT ReportDoubleClick(HWND control);

}  // namespace morvalen::client::win32
