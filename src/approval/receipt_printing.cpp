/*
 * Reads the store details from the settings file and drives the printer through one receipt
 * document: start, font, frames, texts, then end, or abort with the printer's reason.
 */
#include "approval/receipt_printing.h"

#include "approval/terminal_settings.h"

namespace morvalen::approval {

StoreInfo ReadStoreInfo(const platform::FileSystem& files) {
  auto get = [&](std::string_view key) { return GetIniValue(files, kStoreSection, key, kSettingsFile); };
  // The brace order must match StoreInfo's fields: name, number, address, telephone.
  return {get(kStoreNameKey), get(kStoreNumberKey), get(kStoreAddressKey), get(kStoreTelephoneKey)};
}

std::optional<std::string> PrintReceipt(Printer& printer, const ReceiptData& receipt, const StoreInfo& store) {
  // Each step runs only while every step before it succeeded, so drawing stops at the first
  // failure and EndDocument is skipped.
  bool ok = printer.StartDocument() && printer.SetFont(kReceiptFont, kReceiptFontPoints, true);
  if (ok) {
    ReceiptPage page = LayoutReceipt(receipt, store, [&](std::string_view text) { return printer.TextWidth(text); });
    for (const ReceiptRect& frame : page.frames) {
      ok = ok && printer.Rectangle(frame.left, frame.top, frame.right, frame.bottom);
    }
    for (const ReceiptText& text : page.texts) ok = ok && printer.PrintText(text.x, text.y, text.text);
  }
  if (ok) ok = printer.EndDocument();
  if (ok) return std::nullopt;
  // The reason is read before aborting, and AbortDocument is called even when StartDocument itself
  // failed.
  std::string error = printer.LastError();
  printer.AbortDocument();
  return error;
}

}  // namespace morvalen::approval
