#pragma once
// The login window's rules: the empty-number check, the login telegram, the
// answer, and a clear word when the server cannot be reached or the cipher
// library cannot encrypt (the operator may then simply try again).
#include <memory>
#include <string>

#include "approval/countdown_timer.h"
#include "approval/telegram_connection.h"
#include "approval/terminal_services.h"

namespace morvalen::approval {

class LoginView {
 public:
  virtual ~LoginView() = default;
  virtual std::string BusinessNumber() = 0;  // Text1, ANSI
  virtual std::string AuthNumber() = 0;      // Text4, ANSI
  virtual void SetLoginEnabled(bool enabled) = 0;
  // The login was accepted and saved: close the window; the main window follows.
  virtual void LoginAccepted() = 0;
};

// How long the login waits for the server's answer before it says so.
inline constexpr std::chrono::milliseconds kLoginTimeout{10000};

class LoginPresenter {
 public:
  LoginPresenter(TerminalServices& services, LoginView& view);

  // btnLogin: refuses an empty authentication number, else logs in.
  void OnLoginClicked();
  // Enter in Text4: logs in as typed, without the empty check.
  void OnAuthEnter();

 private:
  void OnConnected();
  void OnUnreachable();
  void OnResponse(const ReceivedTelegram& received);
  void Fail(std::string_view utf8_message);

  TerminalServices& services_;
  LoginView& view_;
  std::string business_number_;  // as typed when the login was sent
  std::unique_ptr<platform::Timer> timeout_;
  TelegramConnection connection_;
};

}  // namespace morvalen::approval
