/*
 * Helpers that make child windows, find where they sit in the parent and tell the parent of a
 * double-click. Each child gets its control id, the parent's instance and the given font through
 * one call.
 */
#include "ui/win32/child_window.h"

#include "ui/win32/fonts.h"

namespace morvalen::ui::win32 {

HWND CreateChild(HWND parent, const wchar_t* window_class, const wchar_t* text, DWORD style, int id, RECT place,
                 HFONT font) {
  // The rectangle becomes width and height; for a child window the menu parameter carries the
  // control id.
  HWND child = ::CreateWindowExW(0, window_class, text, WS_CHILD | style, place.left, place.top,
                                 place.right - place.left, place.bottom - place.top, parent,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                 reinterpret_cast<HINSTANCE>(::GetWindowLongPtrW(parent, GWLP_HINSTANCE)), nullptr);
  // ApplyFont does nothing when the child could not be made or no font is given.
  ApplyFont(child, font);
  return child;
}

RECT PlaceInParent(HWND child) {
  RECT place;
  ::GetWindowRect(child, &place);
  ::MapWindowPoints(nullptr, ::GetParent(child), reinterpret_cast<POINT*>(&place), 2);
  return place;
}

LRESULT ReportDoubleClick(HWND control) {
  // The control id goes in the low word and STN_DBLCLK in the high word, with the control's handle
  // as lParam.
  return ::SendMessageW(::GetParent(control), WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(control), STN_DBLCLK),
                        reinterpret_cast<LPARAM>(control));
}

}  // namespace morvalen::ui::win32
