/*
 * Lays out a card receipt as two copies, the customer's and the store's, on one ReceiptPage as
 * positioned texts and one frame per copy. Each copy has its own CopyWriter whose cursor starts at
 * that copy's top and moves down only through line feeds, while Header, Body and Footer print in a
 * fixed order.
 */
#include "approval/receipt_layout.h"

#include "approval/terminal_texts.h"
#include "common/ansi_text.h"

namespace morvalen::approval {

using common::AnsiLeft;
using common::AnsiRight;

namespace {

constexpr double kLeftEdge = 5, kRightEdge = 70, kCentreWidth = 65;
constexpr int kLineFeed = 3, kDoubleLineFeed = 6;
constexpr double kFrameWidth = 75;
constexpr int kCustomerTop = 5, kStoreTop = 120, kCopyHeight = 105;

enum class Align { kLeft, kRight, kCentre };

// One copy, printed from its own cursor.
class CopyWriter {
 public:
  CopyWriter(ReceiptPage& page, const TextWidth& width, int top) : page_(page), width_(width), y_(top) {}
  void LineFeed() { y_ += kLineFeed; }
  void DoubleLineFeed() { y_ += kDoubleLineFeed; }
  // Print never moves the cursor, so texts printed before the next LineFeed share one row.
  void Print(const std::string& text, Align align) {
    double x = kLeftEdge;
    // Right text ends at x 70: a text of width 20 starts at 50.
    if (align == Align::kRight) x = kRightEdge - width_(text);
    // Centred within 65 from the left edge: a width of 25 gives (65 - 25) / 2 + 5 = 25.
    if (align == Align::kCentre) x = (kCentreWidth - width_(text)) / 2 + kLeftEdge;
    page_.texts.push_back({x, static_cast<double>(y_), text});
  }

 private:
  ReceiptPage& page_;
  const TextWidth& width_;
  int y_;
};

void Header(CopyWriter& w, const StoreInfo& store, const char* label) {
  const std::string separator(66, '-');
  w.LineFeed();
  w.Print(Ansi("특수교육지원 카드영수증"), Align::kCentre);
  w.DoubleLineFeed();
  w.Print(Ansi(label), Align::kCentre);
  w.DoubleLineFeed();
  w.Print(separator, Align::kCentre);
  w.LineFeed();
  w.Print(Ansi("상호 : ") + store.name, Align::kLeft);
  w.LineFeed();
  w.Print(Ansi("가맹점번호 : ") + store.number, Align::kLeft);
  w.LineFeed();
  w.Print(Ansi("주소 : ") + store.address, Align::kLeft);
  w.LineFeed();
  w.Print(Ansi("TEL  : ") + store.telephone, Align::kLeft);
  w.LineFeed();
  w.Print(separator, Align::kCentre);
  w.LineFeed();
}

void Body(CopyWriter& w, const ReceiptData& d) {
  w.Print("[" + d.kind + "]", Align::kLeft);
  w.LineFeed();
  // Each caption is printed on the left with its value on the right of the same row, then the
  // cursor moves one line.
  const std::pair<const char*, std::string> rows[] = {
      {"카드번호 :", MaskReceiptCardNumber(d.card_number)}, {"승인일시 :", d.date_time},
      {"승인번호 :", d.approval_no},                         {"승인금액 :", d.amount},
      {"잔여금액 :", d.remaining},                           {"치료영역 :", d.therapy_area},
      {"치료강사 :", d.teacher},
  };
  for (const auto& [caption, value] : rows) {
    w.Print(Ansi(caption), Align::kLeft);
    w.Print(value, Align::kRight);
    w.LineFeed();
  }
}

void Footer(CopyWriter& w) {
  const std::string separator(66, '-');
  w.Print(separator, Align::kCentre);
  w.LineFeed();
  w.Print(Ansi("결제 취소시 영수증을 지참해 주시기 바랍니다."), Align::kCentre);
  w.LineFeed();
  w.Print(separator, Align::kCentre);
  w.LineFeed();
  w.Print(Ansi("[서 명]"), Align::kLeft);
  w.LineFeed();
}

}  // namespace

std::string MaskReceiptCardNumber(std::string_view card) {
  // Only the first eight and last four characters are kept; dashes then go after every fourth
  // character except the last, so "1234567812345678" becomes "1234-5678-****-5678".
  std::string masked = AnsiLeft(card, 8) + "****" + AnsiRight(card, 4);
  std::string out;
  for (size_t i = 0; i < masked.size(); ++i) {
    out += masked[i];
    if (i % 4 == 3 && i + 1 < masked.size()) out += '-';
  }
  return out;
}

ReceiptPage LayoutReceipt(const ReceiptData& data, const StoreInfo& store, const TextWidth& width) {
  ReceiptPage page;
  const struct {
    int top;
    const char* label;
  } copies[] = {{kCustomerTop, "( 고 객 용 )"}, {kStoreTop, "( 가맹점용 )"}};
  for (const auto& copy : copies) {
    // The customer's frame starts at the page's top edge, the store's at its cursor.
    double frame_top = copy.top == kCustomerTop ? 0 : copy.top;
    page.frames.push_back({0, frame_top, kFrameWidth, static_cast<double>(copy.top + kCopyHeight)});
    CopyWriter writer(page, width, copy.top);
    Header(writer, store, copy.label);
    Body(writer, data);
    Footer(writer);
  }
  return page;
}

}  // namespace morvalen::approval
