#include "approval/win32/message_window.h"

namespace morvalen::approval::win32 {
namespace {
constexpr wchar_t kClassName[] = L"vardo2.MessageWindow";
}

MessageWindow::MessageWindow() {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = &MessageWindow::Procedure;
  wc.hInstance = ::GetModuleHandleW(nullptr);
  wc.lpszClassName = kClassName;
  ::RegisterClassExW(&wc);  // fails harmlessly when already registered
  window_ = ::CreateWindowExW(0, kClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, this);
}

MessageWindow::~MessageWindow() {
  if (window_) ::DestroyWindow(window_);
}

LRESULT CALLBACK MessageWindow::Procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
    ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<MessageWindow*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self != nullptr) {
    auto found = self->handlers_.find(message);
    if (found != self->handlers_.end()) {
      // Copied: the handler may register or drop handlers while it runs.
      Handler handler = found->second;
      try {
        handler(wparam, lparam);
      } catch (...) {
        // No exception leaves a window procedure.
      }
      return 0;
    }
  }
  return ::DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace morvalen::approval::win32
