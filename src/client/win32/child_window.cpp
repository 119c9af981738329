/*
 * Registers child classes once, creates children at rectangles of the parent's client area using
 * the parent's module instance, and reports places and double-clicks in the parent's terms.
 */
#include "client/win32/child_window.h"

namespace morvalen::client::win32 {

ATOM RegisterChildClass(HINSTANCE instance, const wchar_t* name, WNDPROC procedure, UINT class_style) {
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  // A nonzero lookup result means the class already exists, so that value is returned without
  // registering again.
  if (ATOM atom = static_cast<ATOM>(::GetClassInfoExW(instance, name, &window_class))) return atom;
  window_class.style = class_style;
  window_class.lpfnWndProc = procedure;
  window_class.hInstance = instance;
  window_class.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  window_class.lpszClassName = name;
  return ::RegisterClassExW(&window_class);
}

HWND CreateChild(HWND parent, const wchar_t* window_class, const wchar_t* text, DWORD style, int id, RECT place) {
  // Width and height come from the rectangle; for example, {10,20,110,50} gives 100 by 30. The id
  // is passed in the menu-handle slot.
  return ::CreateWindowExW(0, window_class, text, WS_CHILD | style, place.left, place.top, place.right - place.left,
                           place.bottom - place.top, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                           reinterpret_cast<HINSTANCE>(::GetWindowLongPtrW(parent, GWLP_HINSTANCE)), nullptr);
}

RECT PlaceInParent(HWND child) {
  // Both corners are mapped together as two POINTs, from screen coordinates to the parent's client
  // coordinates.
  RECT place;
  ::GetWindowRect(child, &place);
  ::MapWindowPoints(nullptr, ::GetParent(child), reinterpret_cast<POINT*>(&place), 2);
  return place;
}

// WPARAM carries the control id in its low word and STN_DBLCLK in its high word.
LRESULT ReportDoubleClick(HWND control) {
  return ::SendMessageW(::GetParent(control), WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(control), STN_DBLCLK),
                        reinterpret_cast<LPARAM>(control));
}

}  // namespace morvalen::client::win32
