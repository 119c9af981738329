#include "approval/win32/message_window.h"

namespace morvalen::approval::win32 {
namespace {
constexpr wchar_t kClassName[] = L"vardo2.MessageWindow";
}

MessageWindow::MessageWindow() {
  const HINSTANCE instance = ::GetModuleHandleW(nullptr);
  ui::win32::RegisterWindowClass(instance,
                                 {.name = kClassName, .procedure = &ui::win32::WindowProcedure<MessageWindow>});
  window_ = ::CreateWindowExW(0, kClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, this);
}

MessageWindow::~MessageWindow() {
  if (window_) ::DestroyWindow(window_);
}

bool MessageWindow::OnMessage(UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result) {
  auto found = handlers_.find(message);
  if (found == handlers_.end()) return false;
  // Copied: the handler may register or drop handlers while it runs.
  Handler handler = found->second;
  try {
    handler(wparam, lparam);
  } catch (...) {
    // The message counts as handled all the same.
  }
  result = 0;
  return true;
}

}  // namespace morvalen::approval::win32
