// Helper program of the system-utility tests.
//   test_window window CLASS TITLE close|ignore
//     shows a top-level window that closes when asked (exit code 7) or
//     ignores the close request and stays until terminated
//   test_window args FILE ARG...
//     writes each argument it received, UTF-8, one per line, to FILE
#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kClosedExitCode = 7;
bool g_ignore_close = false;

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_CLOSE:
      if (!g_ignore_close) ::DestroyWindow(window);
      return 0;
    case WM_DESTROY:
      ::PostQuitMessage(kClosedExitCode);
      return 0;
    default:
      return ::DefWindowProcW(window, message, wparam, lparam);
  }
}

int ShowWindow(const std::wstring& class_name, const std::wstring& title, bool ignore_close) {
  g_ignore_close = ignore_close;
  WNDCLASSW window_class{};
  window_class.lpfnWndProc = WindowProc;
  window_class.hInstance = ::GetModuleHandleW(nullptr);
  window_class.lpszClassName = class_name.c_str();
  if (!::RegisterClassW(&window_class)) return 2;
  HWND window = ::CreateWindowExW(0, class_name.c_str(), title.c_str(), WS_OVERLAPPEDWINDOW, 0, 0, 200, 100,
                                  nullptr, nullptr, window_class.hInstance, nullptr);
  if (!window) return 3;
  MSG message;
  while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
  return static_cast<int>(message.wParam);
}

std::string ToUtf8(const std::wstring& wide) {
  if (wide.empty()) return {};
  int n = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<size_t>(n), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), n, nullptr, nullptr);
  return text;
}

// Written aside and moved into place, so a reader never sees half a file.
int WriteArguments(const std::wstring& file, const std::vector<std::wstring>& args) {
  const std::wstring part = file + L".part";
  FILE* out = ::_wfopen(part.c_str(), L"wb");
  if (!out) return 4;
  for (const std::wstring& arg : args) std::fprintf(out, "%s\n", ToUtf8(arg).c_str());
  std::fclose(out);
  return ::MoveFileExW(part.c_str(), file.c_str(), MOVEFILE_REPLACE_EXISTING) ? 0 : 5;
}

}  // namespace

int main() {
  int count = 0;
  LPWSTR* argv = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  std::vector<std::wstring> args(argv, argv + count);
  ::LocalFree(argv);
  if (args.size() == 5 && args[1] == L"window") return ShowWindow(args[2], args[3], args[4] == L"ignore");
  if (args.size() >= 3 && args[1] == L"args")
    return WriteArguments(args[2], std::vector<std::wstring>(args.begin() + 3, args.end()));
  return 1;
}
