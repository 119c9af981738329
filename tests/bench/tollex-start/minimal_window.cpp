// The yardstick of the start benchmark: one top-level window that paints a
// line of text, statically linked like the suite's programs.
#include <windows.h>

namespace {

// Paints the fixed text near the client area's top left and posts WM_QUIT when the window is
// destroyed; every other message gets the default handling.
LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_PAINT) {
    PAINTSTRUCT paint;
    HDC dc = ::BeginPaint(window, &paint);
    ::TextOutW(dc, 8, 8, L"minimal", 7);
    ::EndPaint(window, &paint);
    return 0;
  }
  if (message == WM_DESTROY) {
    ::PostQuitMessage(0);
    return 0;
  }
  return ::DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
  WNDCLASSW window_class{};
  window_class.lpfnWndProc = WindowProc;
  window_class.hInstance = instance;
  // A system colour index plus one is how a class background names that colour's brush.
  window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  window_class.lpszClassName = L"MorvalenMinimal";
  // Exit codes 1 and 2 tell a failed class registration from a failed window creation.
  if (!::RegisterClassW(&window_class)) return 1;
  HWND window = ::CreateWindowExW(0, L"MorvalenMinimal", L"minimal", WS_OVERLAPPEDWINDOW, 100, 100, 475, 194,
                                  nullptr, nullptr, instance, nullptr);
  if (!window) return 2;
  ::ShowWindow(window, show);
  ::UpdateWindow(window);
  MSG message;
  // GetMessageW returns 0 on WM_QUIT and -1 on error; both end the loop, so the program exits once
  // its window is closed.
  while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
  return 0;
}
