#pragma once
// Printing the receipt page laid out by receipt_layout.h on the printer port.
// Texts are ANSI.
#include <optional>
#include <string>

#include "approval/receipt_layout.h"
#include "approval/window_ports.h"
#include "platform/file_system.h"

namespace morvalen::approval {

// "Name", "Number", "Address" and "Telephone" of section "ComInfo".
StoreInfo ReadStoreInfo(const platform::FileSystem& files);

// Prints both copies (font "D2Coding", 9 points, bold; positions measured with
// the printer's font) and ends the document. On failure the job is aborted
// and the printer's reason returned.
std::optional<std::string> PrintReceipt(Printer& printer, const ReceiptData& receipt, const StoreInfo& store);

}  // namespace morvalen::approval
