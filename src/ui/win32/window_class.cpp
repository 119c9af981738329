/*
 * Registers a window class for an instance from a WindowClass description. When a class of that
 * name is already registered for the instance, the existing one is reused.
 */
#include "ui/win32/window_class.h"

namespace morvalen::ui::win32 {

ATOM RegisterWindowClass(HINSTANCE instance, const WindowClass& window_class) {
  WNDCLASSEXW registered{};
  registered.cbSize = sizeof registered;
  // When the class already exists, GetClassInfoExW returns its atom, so a repeated call returns
  // the same atom and leaves the earlier registration's fields unchanged.
  if (ATOM atom = static_cast<ATOM>(::GetClassInfoExW(instance, window_class.name, &registered))) return atom;
  registered.style = window_class.style;
  registered.lpfnWndProc = window_class.procedure;
  registered.hInstance = instance;
  registered.hIcon = window_class.icon;
  registered.hIconSm = window_class.small_icon;
  registered.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  registered.hbrBackground = window_class.background;
  registered.lpszClassName = window_class.name;
  return ::RegisterClassExW(&registered);
}

}  // namespace morvalen::ui::win32
