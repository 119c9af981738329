/*
 * Runs one login attempt from the click to the answer. A click disables the button and opens the
 * connection. On connect the login body is sent and a 10-second countdown starts. The answer stops
 * the countdown and then either saves the store block and tells the view, or shows a notice and
 * enables the button again. Every way of not reaching the server, the expired countdown included,
 * goes through Fail, which also closes the connection.
 */
#include "approval/login_presenter.h"

#include "approval/login_telegram.h"
#include "approval/response_codes.h"
#include "approval/telegram_log.h"
#include "approval/terminal_settings.h"
#include "approval/terminal_texts.h"

namespace morvalen::approval {

using Icon = platform::MessageBoxIcon;

namespace {

// Saves the store block into "ComInfo" (and "Print" = "1") and the business
// number into the update programs' customer file.
void SaveLogin(platform::FileSystem& files, const LoginResponse& r, std::string_view business_number) {
  PutIniValue(files, kStoreSection, kStoreNameKey, r.Name, kSettingsFile);
  PutIniValue(files, kStoreSection, kStoreNumberKey, r.Number, kSettingsFile);
  PutIniValue(files, kStoreSection, kStoreTelephoneKey, r.Telephone, kSettingsFile);
  PutIniValue(files, kStoreSection, kStoreAddressKey, r.Address, kSettingsFile);
  PutIniValue(files, kStoreSection, kStorePrintKey, "1", kSettingsFile);
  PutIniValue(files, kCustomerSection, kBusinessNumberKey, business_number, kCustomerFile);
}

}  // namespace

LoginPresenter::LoginPresenter(TerminalServices& services, LoginView& view)
    : services_(services),
      view_(view),
      timeout_(CountdownTimer(services.loop, [this] { OnUnreachable(); })),
      connection_(services, Exchange::kLogin, {[this] { OnConnected(); }, [this] { OnUnreachable(); },
                             [this](const ReceivedTelegram& r) { OnResponse(r); }}) {}

void LoginPresenter::OnLoginClicked() {
  view_.SetLoginEnabled(false);
  if (view_.AuthNumber().empty()) {
    ShowNotice(services_.messages, Ansi(text::kEnterAuthNumber), Ansi(text::kTitle), Icon::kNone);
    view_.SetLoginEnabled(true);
    return;
  }
  connection_.Open();
}

void LoginPresenter::OnAuthEnter() { connection_.Open(); }

void LoginPresenter::OnConnected() {
  // The business number is taken at connect time, so the number saved after acceptance is the one
  // that was sent.
  business_number_ = view_.BusinessNumber();
  std::string body = BuildLoginBody(services_.files, services_.clock, business_number_, view_.AuthNumber());
  TelegramStatus sent = connection_.Send(body, kSendPrefix);
  // A cipher failure gets its own message rather than the network one; both end in Fail and enable
  // the button again.
  if (sent == TelegramStatus::kCipherFailed) return Fail(text::kCipherMissing);
  if (sent != TelegramStatus::kOk) return Fail(text::kServerUnreachable);
  StartCountdown(*timeout_, kLoginTimeout);
}

void LoginPresenter::OnUnreachable() { Fail(text::kServerUnreachable); }

void LoginPresenter::Fail(std::string_view utf8_message) {
  // The countdown is stopped first so it cannot call OnUnreachable again once this failure has
  // been shown.
  timeout_->SetEnabled(false);
  connection_.Close();
  ShowNotice(services_.messages, Ansi(utf8_message), Ansi(text::kTitle), Icon::kWarning);
  view_.SetLoginEnabled(true);
}

void LoginPresenter::OnResponse(const ReceivedTelegram& received) {
  timeout_->SetEnabled(false);
  // A closed connection counts as unreachable; any other non-OK status still reads the text but
  // ends in the rejection notice below.
  if (received.status == TelegramStatus::kClosed) return Fail(text::kServerUnreachable);
  LoginResponse response = ReadLoginResponse(received.text);
  if (received.status != TelegramStatus::kOk || response.RespCode != kAcceptedCode) {
    ShowNotice(services_.messages, Ansi(text::kLoginRejected), Ansi(text::kTitle), Icon::kNone);
    view_.SetLoginEnabled(true);
    return;
  }
  // Only an OK status with the accepted code saves anything; a rejection leaves the files as they
  // were.
  SaveLogin(services_.files, response, business_number_);
  view_.LoginAccepted();
}

}  // namespace morvalen::approval
