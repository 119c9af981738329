#pragma once
// The printed receipt: one page, the customer's copy above the store's, each
// in its frame, in millimetres. Texts are ANSI.
#include <optional>
#include <string>
#include <string_view>

#include "approval/result_lines.h"
#include "approval/window_ports.h"
#include "platform/file_system.h"

namespace morvalen::approval {

struct StoreInfo {
  std::string name, number, address, telephone;
};
// "Name", "Number", "Address" and "Telephone" of section "ComInfo".
StoreInfo ReadStoreInfo(const platform::FileSystem& files);

// The first eight characters, "****", the last four, with "-" after every
// fourth character: 1234-5678-****-3456 for a 16-digit number.
std::string MaskCardNumber(std::string_view card_number);

// Prints both copies and ends the document. On failure the job is aborted and
// the printer's reason returned.
std::optional<std::string> PrintReceipt(Printer& printer, const ReceiptData& receipt, const StoreInfo& store);

}  // namespace morvalen::approval
