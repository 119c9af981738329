// A small stand-in for a managed program of the installation: a top-level
// window of the card terminal's window class that closes when asked. Tollex
// finds it at start, ends it before replacing its file and starts it again.
//   managed_sample [CLASS]   (default: the card terminal's class)
#include <windows.h>

#include <shellapi.h>

#include <string>

namespace {

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = ::BeginPaint(window, &paint);
      const wchar_t text[] = L"관리 대상 프로그램 (샘플)";
      ::TextOutW(dc, 12, 12, text, static_cast<int>(wcslen(text)));
      ::EndPaint(window, &paint);
      return 0;
    }
    case WM_DESTROY:
      ::PostQuitMessage(0);
      return 0;
    default:
      return ::DefWindowProcW(window, message, wparam, lparam);
  }
}

std::wstring ClassName() {
  int count = 0;
  LPWSTR* argv = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  std::wstring name = count > 1 ? argv[1] : L"바르도#";
  ::LocalFree(argv);
  return name;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
  const std::wstring class_name = ClassName();
  WNDCLASSW window_class{};
  window_class.lpfnWndProc = WindowProc;
  window_class.hInstance = instance;
  window_class.hCursor = ::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  window_class.lpszClassName = class_name.c_str();
  if (!::RegisterClassW(&window_class)) return 1;
  HWND window = ::CreateWindowExW(0, class_name.c_str(), L"바르도 (샘플)", WS_OVERLAPPEDWINDOW, 40, 40, 320, 120,
                                  nullptr, nullptr, instance, nullptr);
  if (!window) return 2;
  ::ShowWindow(window, show);
  MSG message;
  while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
  return 0;
}
