#pragma once
// The receipt prompt: "예" prints both copies on the default printer, "아니요"
// prints nothing; either way the prompt closes. A printing failure is shown
// with the printer's reason under the title "Print Error!".
#include "approval/receipt_printing.h"
#include "approval/terminal_services.h"

namespace morvalen::approval {

class ReceiptView {
 public:
  virtual ~ReceiptView() = default;
  virtual void Close() = 0;
};

class ReceiptPresenter {
 public:
  ReceiptPresenter(TerminalServices& services, ReceiptView& view, ReceiptData receipt)
      : services_(services), view_(view), receipt_(std::move(receipt)) {}

  void OnYes();
  void OnNo() { view_.Close(); }

 private:
  TerminalServices& services_;
  ReceiptView& view_;
  ReceiptData receipt_;
};

}  // namespace morvalen::approval
