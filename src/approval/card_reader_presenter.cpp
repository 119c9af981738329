/*
 * Collects reader keystrokes, opens the connection on '=' or Enter, and only once connected checks
 * the text and sends the inquiry. The answer goes to the main window through target_, then the
 * window closes. sent_ blocks further keys from the send until a closed connection resets it.
 */
#include "approval/card_reader_presenter.h"

#include "approval/card_inquiry.h"
#include "approval/telegram_log.h"
#include "approval/terminal_texts.h"

namespace morvalen::approval {

using Icon = platform::MessageBoxIcon;

CardReaderPresenter::CardReaderPresenter(TerminalServices& services, CardReaderView& view, CardInquiryTarget& target)
    : services_(services),
      view_(view),
      target_(target),
      connection_(services, Exchange::kTransaction, {[this] { OnConnected(); }, [this] { OnConnectFailed(); },
                             [this](const ReceivedTelegram& r) { OnResponse(r); }}) {}

void CardReaderPresenter::OnKey(char key) {
  if (sent_) return;
  // Each '=' or Enter calls Open, so a swipe with both opens twice before connecting.
  if (key == '=' || key == '\r') connection_.Open();
  // The '=' and later track data are kept too; only the first 16 bytes are used at connect time.
  if (key != '\r' && key != '\n') typed_ += key;
}

void CardReaderPresenter::OnCancel() {
  connection_.Close();
  view_.Close();
}

void CardReaderPresenter::OnConnected() {
  if (sent_) return;
  // The text is judged when the connection is made, so keys typed until then are part of it.
  std::optional<std::string> card_number = CardNumberFromReader(typed_);
  if (!card_number) {
    connection_.Close();
    typed_.clear();
    ShowNotice(services_.messages, BadCardMessage(), Ansi(text::kTitle), Icon::kNone);
    return;
  }
  TransactionInputs in;
  in.card_number = *card_number;
  std::string body = BuildTransactionBody(services_.files, services_.clock, TelegramSource::kCardInquiry, in);
  TelegramStatus sent = connection_.Send(body, kInquiryPrefix);
  if (sent != TelegramStatus::kOk) {
    connection_.Close();
    typed_.clear();
    ShowNotice(services_.messages, Ansi(sent == TelegramStatus::kCipherFailed ? text::kCipherMissing : text::kCannotConnect),
                                   Ansi(text::kTitle), Icon::kWarning);
    return;
  }
  // Set only after a successful send: a failed one leaves the window open for the next swipe.
  sent_ = true;
  target_.SetCardRead(*card_number);
}

void CardReaderPresenter::OnConnectFailed() {
  typed_.clear();
  ShowNotice(services_.messages, Ansi(text::kCannotConnect), Ansi(text::kTitle), Icon::kWarning);
}

void CardReaderPresenter::OnResponse(const ReceivedTelegram& received) {
  if (received.status == TelegramStatus::kClosed) {
    // The connection closed without an answer: the next swipe may start a new inquiry.
    sent_ = false;
    typed_.clear();
    ShowNotice(services_.messages, Ansi(text::kCannotConnect), Ansi(text::kTitle), Icon::kWarning);
    return;
  }
  if (received.status == TelegramStatus::kOk) {
    target_.ApplyInquiry(ReadTransactionResponse(received.text), ReadCareEntitlements(received.text));
  } else {
    // Any status other than kOk or kClosed reaches the main window as unreadable.
    target_.InquiryUnreadable();
  }
  connection_.Close();
  view_.Close();
}

}  // namespace morvalen::approval
