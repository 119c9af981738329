#pragma once
// The window classes of the programs' own windows, and the window procedure
// that hands each window's messages to the object the window belongs to.
#include <winsock2.h>
#include <windows.h>

#include "platform/win32/unique_gdi.h"

namespace morvalen::ui::win32 {

struct WindowClass {
  const wchar_t* name = nullptr;
  WNDPROC procedure = nullptr;
  UINT style = 0;
  HICON icon = nullptr;
  HICON small_icon = nullptr;
  HBRUSH background = nullptr;  // nullptr: the window paints its background itself
};

// Registers `window_class` for `instance` once per process, with the arrow
// cursor; returns its atom, also when it was registered before, or 0 on
// failure.
ATOM RegisterWindowClass(HINSTANCE instance, const WindowClass& window_class);

// The window procedure of a class whose windows each belong to an object of
// `Window`, passed as the creation parameter. On WM_NCCREATE the object is
// bound to its window (Window::Attach(HWND)); from then on a Window that has
// them builds its controls on WM_CREATE (Window::Create()) and paints on
// WM_PAINT (Window::Paint(HDC) with the painting DC), and every other message
// goes to Window::OnMessage(message, wparam, lparam, result), which returns
// true when it produced `result`; the system handles the rest, and every
// message of a window whose object is gone (see Detach). No exception
// reaches the system's dispatch.
template <class Window>
LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    if (auto* self = static_cast<Window*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams)) {
      self->Attach(window);
      ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
  }
  auto* self = reinterpret_cast<Window*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!self) return ::DefWindowProcW(window, message, wparam, lparam);
  try {
    if constexpr (requires { self->Create(); }) {
      if (message == WM_CREATE) {
        self->Create();
        return 0;
      }
    }
    if constexpr (requires(HDC dc) { self->Paint(dc); }) {
      if (message == WM_PAINT) {
        const platform::win32::PaintDc painting(window);
        self->Paint(painting.get());
        return 0;
      }
    }
    LRESULT result = 0;
    if (self->OnMessage(message, wparam, lparam, result)) return result;
  } catch (...) {
    // The window stays usable; the system answers the message.
  }
  return ::DefWindowProcW(window, message, wparam, lparam);
}

// Parts `window` from its object: the object's messages stop there, before
// the object goes (a window destroyed by its object's destructor).
inline void Detach(HWND window) { ::SetWindowLongPtrW(window, GWLP_USERDATA, 0); }

}  // namespace morvalen::ui::win32
