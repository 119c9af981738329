#pragma once
// The printed receipt as positions on the page, in millimetres from the top
// left corner: two copies (customer's and store's), each framed, with the
// store header, the receipt data and the footer. A printer adapter only draws
// what this lays out; the text widths come from the printer's font.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "approval/transaction_result.h"

namespace morvalen::approval {

// The store as saved by the login ("ComInfo" of the settings file).
struct StoreInfo {
  std::string name, number, address, telephone;
};

struct ReceiptRect {
  double left, top, right, bottom;
};
struct ReceiptText {
  double x, y;  // top left of the text
  std::string text;
};
struct ReceiptPage {
  std::vector<ReceiptRect> frames;
  std::vector<ReceiptText> texts;
};

// Font of the receipt: 9 points, bold.
inline constexpr std::string_view kReceiptFont = "D2Coding";
inline constexpr int kReceiptFontPoints = 9;

// First eight characters, "****", last four, with "-" after every fourth
// character: "9410-1234-****-1234" for sixteen digits.
std::string MaskReceiptCardNumber(std::string_view card_number);

// Printed width of a text in millimetres, in the receipt font.
using TextWidth = std::function<double(std::string_view ansi_text)>;
ReceiptPage LayoutReceipt(const ReceiptData& data, const StoreInfo& store, const TextWidth& width);

}  // namespace morvalen::approval
