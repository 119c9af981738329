#pragma once
// A hidden message-only window of the UI thread that hands each message it
// receives to the handler registered for that message number. Socket events
// reach the terminal's code through it, on the window thread.
#include <winsock2.h>
#include <windows.h>

#include <functional>
#include <map>

#include "ui/win32/window_class.h"

namespace morvalen::approval::win32 {

class MessageWindow {
 public:
  using Handler = std::function<void(WPARAM, LPARAM)>;

  MessageWindow();
  ~MessageWindow();
  MessageWindow(const MessageWindow&) = delete;
  MessageWindow& operator=(const MessageWindow&) = delete;

  HWND handle() const { return window_; }
  void On(UINT message, Handler handler) { handlers_[message] = std::move(handler); }

 private:
  friend LRESULT CALLBACK ui::win32::WindowProcedure<MessageWindow>(HWND, UINT, WPARAM, LPARAM);

  void Attach(HWND window) { window_ = window; }
  bool OnMessage(UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result);

  HWND window_ = nullptr;
  std::map<UINT, Handler> handlers_;
};

}  // namespace morvalen::approval::win32
