#include "approval/receipt_presenter.h"

#include "approval/terminal_texts.h"

namespace morvalen::approval {

void ReceiptPresenter::OnYes() {
  std::optional<std::string> error = PrintReceipt(services_.printer, receipt_, ReadStoreInfo(services_.files));
  if (error) services_.messages.Show(*error, text::kPrintErrorTitle, MessageIcon::kCritical);
  view_.Close();
}

}  // namespace morvalen::approval
