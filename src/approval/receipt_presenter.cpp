/*
 * Prints the receipt with the store details from the settings when the prompt is accepted. Any
 * printer reason is shown as an error notice, and the prompt closes either way.
 */
#include "approval/receipt_presenter.h"

#include "approval/terminal_texts.h"

namespace morvalen::approval {

using Icon = platform::MessageBoxIcon;

void ReceiptPresenter::OnYes() {
  std::optional<std::string> error = PrintReceipt(services_.printer, receipt_, ReadStoreInfo(services_.files));
  if (error) ShowNotice(services_.messages, *error, text::kPrintErrorTitle, Icon::kError);
  view_.Close();
}

}  // namespace morvalen::approval
