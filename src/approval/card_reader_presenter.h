#pragma once
// The card-reader window's rules. The reader types like a keyboard into a
// hidden box: the card number, "=", further track data and Enter. The first
// "=" or Enter starts the card information inquiry "0200" with the first 16
// characters; its answer fills the main window, then the window closes.
//
// A read that is not a card (fewer than 16 characters, or anything but
// digits) is refused with a message and forgotten, so the next swipe starts
// afresh. Once an inquiry is on its way, further keys are ignored: a second
// swipe cannot replace it.
#include <string>

#include "approval/main_presenter.h"
#include "approval/telegram_connection.h"

namespace morvalen::approval {

class CardReaderView {
 public:
  virtual ~CardReaderView() = default;
  virtual void Close() = 0;
};

class CardReaderPresenter {
 public:
  CardReaderPresenter(TerminalServices& services, CardReaderView& view, CardInquiryTarget& target);

  void OnKey(char key);
  // "취소": closes without touching the main window.
  void OnCancel();

 private:
  void OnConnected();
  void OnConnectFailed();
  void OnResponse(const ReceivedTelegram& received);

  TerminalServices& services_;
  CardReaderView& view_;
  CardInquiryTarget& target_;
  std::string typed_;  // Text1
  bool sent_ = false;
  TelegramConnection connection_;
};

}  // namespace morvalen::approval
