#pragma once
// The rules of the login window: when the login button is usable, which
// message the operator sees, what is sent and what an accepted login saves.
// The view draws and forwards events; it owns the login connection and opens
// it when asked.
#include <string>
#include <string_view>

#include "approval/telegram_exchange.h"
#include "platform/clock.h"
#include "platform/file_system.h"

namespace morvalen::approval {

// Title of every message box of the terminal.
inline constexpr std::string_view kTerminalTitleUtf8 = "바르도 승인 시스템";

class LoginView {
 public:
  virtual ~LoginView() = default;
  virtual void SetLoginEnabled(bool enabled) = 0;
  // A message box with the terminal's title and an OK button (ANSI text).
  virtual void ShowMessage(const std::string& text) = 0;
  // Closes the connection if open, sets host and port from the settings, connects.
  virtual void OpenConnection() = 0;
  // Closes the login window and shows the main window with its first line.
  virtual void OpenMainWindow(const std::string& first_line) = 0;
};

class LoginPresenter {
 public:
  LoginPresenter(platform::FileSystem& files, const platform::Clock& clock, LoginView& view)
      : files_(files), clock_(clock), view_(view) {}

  // The login button: an empty authentication number is refused with a message.
  void OnLoginClicked(std::string_view auth_number);
  // Enter in the authentication box: sends whatever is typed.
  void OnEnterInAuthNumber();
  // The connection is up: the body to send.
  std::string OnConnected(std::string_view business_number, std::string_view auth_number) const;
  // The connection could not be opened or the telegram not sent. The operator
  // is told and may try again (the button is usable again).
  void OnSendFailed(TelegramStatus status);
  // The answer, as ReceiveTelegram gave it; business_number as typed.
  void OnResponse(const ReceivedTelegram& response, std::string_view business_number);

 private:
  void Refuse(const char* utf8_message);
  bool SaveStore(std::string_view frame, std::string_view business_number);

  platform::FileSystem& files_;
  const platform::Clock& clock_;
  LoginView& view_;
};

}  // namespace morvalen::approval
