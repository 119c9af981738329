#pragma once
// What the terminal's views share: texts across the Win32 boundary, fonts,
// the drawn background (title band with our emblem, captions), child
// controls, and a modal run of a window.
#include <winsock2.h>
#include <windows.h>

#include <functional>
#include <string>
#include <string_view>

namespace morvalen::approval::win32 {

std::wstring Wide(std::string_view ansi);
std::wstring WideUtf8(std::string_view utf8);
std::string WindowAnsiText(HWND window);
void SetWindowAnsiText(HWND window, std::string_view ansi);

struct UiFonts {
  UiFonts();
  ~UiFonts();
  UiFonts(const UiFonts&) = delete;
  UiFonts& operator=(const UiFonts&) = delete;
  HFONT normal = nullptr, bold = nullptr, title = nullptr, small = nullptr;
};
const UiFonts& Fonts();

// The title band across the top of a window: our emblem and the title.
void DrawTitleBand(HDC dc, int width, int height, std::wstring_view title);
// A caption drawn in the background at (x, y).
void DrawCaption(HDC dc, int x, int y, std::wstring_view text, HFONT font, COLORREF colour = RGB(40, 40, 60));

HWND CreateChild(HWND parent, const wchar_t* kind, std::wstring_view text, DWORD style, int x, int y, int w, int h,
                 int id, DWORD ex_style = 0);

// Decides whether a text box shows a character typed into it.
using TypedCharacterFilter = std::function<bool(wchar_t)>;
// Hands each character typed into `box` to `filter` first, on the window
// thread; the box gets the character only when the filter returns true (a
// filter that throws keeps it out). `filter` must outlive the box.
void FilterTypedCharacters(HWND box, const TypedCharacterFilter& filter);

// Registers a window class of the terminal (once).
void RegisterWindowClass(const wchar_t* name, WNDPROC procedure);

// Shows `window` above `owner` (which is disabled meanwhile) and runs
// messages until `done` becomes true or the window is gone.
void RunModal(HWND window, HWND owner, const bool& done);

// Shows `window` modally (see RunModal) and destroys it afterwards unless
// it is already gone.
void RunModalThenDestroy(HWND window, HWND owner, const bool& done);

// A small modal popup of `width` x `height`, centred across `owner` and
// `top` pixels below its top edge; `self` reaches the procedure as the
// creation parameter.
HWND CreateOwnedPopup(const wchar_t* class_name, HWND owner, int width, int height, int top, void* self);

// The thin blue band across the top of the small popups.
void DrawAccentBand(HDC dc, int width);

// The window procedure of a terminal window class `Window`: binds the
// object given at creation to its window (Window::Attach), builds its
// controls on WM_CREATE (Window::Create), paints its background on WM_PAINT
// (Window::Paint with the painting DC), hands every other message to
// Window::OnMessage, which returns true when it produced `result`, and lets
// the system handle the rest. No exception reaches the system's dispatch.
template <class Window>
LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto* self = static_cast<Window*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
    self->Attach(window);
    ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<Window*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!self) return ::DefWindowProcW(window, message, wparam, lparam);
  try {
    if (message == WM_CREATE) {
      self->Create();
      return 0;
    }
    if (message == WM_PAINT) {
      PAINTSTRUCT paint;
      HDC dc = ::BeginPaint(window, &paint);
      self->Paint(dc);
      ::EndPaint(window, &paint);
      return 0;
    }
    LRESULT result = 0;
    if (self->OnMessage(message, wparam, lparam, result)) return result;
  } catch (...) {
  }
  return ::DefWindowProcW(window, message, wparam, lparam);
}

// The outer size that gives a window of the given style the client size.
SIZE OuterSize(int client_width, int client_height, DWORD style);

}  // namespace morvalen::approval::win32
