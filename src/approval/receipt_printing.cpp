#include "approval/receipt_printing.h"

#include "approval/ansi_text.h"
#include "approval/terminal_settings.h"
#include "approval/terminal_texts.h"

namespace morvalen::approval {
namespace {

constexpr double kLeft = 5;
constexpr double kRightEdge = 70;
constexpr double kCentreWidth = 65;
constexpr double kFrameRight = 75;
constexpr int kCopyHeight = 105;
constexpr int kLineFeed = 3;
constexpr int kDoubleLineFeed = 6;
constexpr int kSeparatorWidth = 66;

enum class Align { kLeftAligned, kRightAligned, kCentred };

// The receipt's cursor and primitives over the printer; the first failure
// stops every later call.
class ReceiptWriter {
 public:
  explicit ReceiptWriter(Printer& printer) : printer_(printer) {}

  bool ok() const { return ok_; }
  void Check(bool result) { ok_ = ok_ && result; }
  void SetY(int y) { y_ = y; }
  int y() const { return y_; }
  void LineFeed() { y_ += kLineFeed; }
  void DoubleLineFeed() { y_ += kDoubleLineFeed; }

  void PrintTextLine(std::string_view text, Align align) {
    if (!ok_) return;
    double x = kLeft;
    if (align != Align::kLeftAligned) {
      double width = printer_.TextWidth(text);
      x = align == Align::kRightAligned ? kRightEdge - width : (kCentreWidth - width) / 2 + kLeft;
    }
    Check(printer_.PrintText(x, y_, text));
  }
  // The copy's frame reaches kCopyHeight below the cursor's start.
  void Frame(int top) {
    if (ok_) Check(printer_.Rectangle(0, top, kFrameRight, y_ + kCopyHeight));
  }

 private:
  Printer& printer_;
  bool ok_ = true;
  int y_ = 0;
};

void Header(ReceiptWriter& w, std::string_view copy_label, const StoreInfo& store) {
  std::string separator(kSeparatorWidth, '-');
  w.LineFeed();
  w.PrintTextLine(Ansi("특수교육지원 카드영수증"), Align::kCentred);
  w.DoubleLineFeed();
  w.PrintTextLine(Ansi(copy_label), Align::kCentred);
  w.DoubleLineFeed();
  w.PrintTextLine(separator, Align::kCentred);
  w.LineFeed();
  w.PrintTextLine(Ansi("상호 : ") + store.name, Align::kLeftAligned);
  w.LineFeed();
  w.PrintTextLine(Ansi("가맹점번호 : ") + store.number, Align::kLeftAligned);
  w.LineFeed();
  w.PrintTextLine(Ansi("주소 : ") + store.address, Align::kLeftAligned);
  w.LineFeed();
  w.PrintTextLine(Ansi("TEL  : ") + store.telephone, Align::kLeftAligned);
  w.LineFeed();
  w.PrintTextLine(separator, Align::kCentred);
  w.LineFeed();
}

void Body(ReceiptWriter& w, const ReceiptData& r) {
  w.PrintTextLine("[" + r.kind + "]", Align::kLeftAligned);
  w.LineFeed();
  const std::pair<std::string_view, std::string> items[] = {
      {"카드번호 :", MaskCardNumber(r.card_number)}, {"승인일시 :", r.date_time},
      {"승인번호 :", r.approval_no},                 {"승인금액 :", FormatWon(r.amount)},
      {"잔여금액 :", FormatWon(r.remaining)},        {"치료영역 :", r.therapy_area},
      {"치료강사 :", r.teacher}};
  for (const auto& [caption, value] : items) {
    w.PrintTextLine(Ansi(caption), Align::kLeftAligned);
    w.PrintTextLine(value, Align::kRightAligned);
    w.LineFeed();
  }
}

void Footer(ReceiptWriter& w) {
  std::string separator(kSeparatorWidth, '-');
  w.PrintTextLine(separator, Align::kCentred);
  w.LineFeed();
  w.PrintTextLine(Ansi("결제 취소시 영수증을 지참해 주시기 바랍니다."), Align::kCentred);
  w.LineFeed();
  w.PrintTextLine(separator, Align::kCentred);
  w.LineFeed();
  w.PrintTextLine(Ansi("[서 명]"), Align::kLeftAligned);
  w.LineFeed();
}

void Copy(ReceiptWriter& w, int top, std::string_view copy_label, const StoreInfo& store, const ReceiptData& r) {
  w.Frame(top);
  Header(w, copy_label, store);
  Body(w, r);
  Footer(w);
}

}  // namespace

StoreInfo ReadStoreInfo(const platform::FileSystem& files) {
  auto get = [&](std::string_view key) { return GetIniValue(files, kStoreSection, key, kSettingsFile); };
  return {get(kStoreNameKey), get(kStoreNumberKey), get(kStoreAddressKey), get(kStoreTelephoneKey)};
}

std::string MaskCardNumber(std::string_view card_number) {
  std::string masked = AnsiLeft(card_number, 8) + "****" + AnsiRight(card_number, 4);
  std::string out;
  for (size_t i = 0; i < masked.size(); ++i) {
    if (i > 0 && i % 4 == 0) out += '-';
    out += masked[i];
  }
  return out;
}

std::optional<std::string> PrintReceipt(Printer& printer, const ReceiptData& receipt, const StoreInfo& store) {
  ReceiptWriter w(printer);
  w.Check(printer.StartDocument());
  w.Check(w.ok() && printer.SetFont("D2Coding", 9, true));
  w.SetY(5);
  Copy(w, 0, "( 고 객 용 )", store, receipt);
  w.SetY(120);
  Copy(w, 120, "( 가맹점용 )", store, receipt);
  if (w.ok()) w.Check(printer.EndDocument());
  if (w.ok()) return std::nullopt;
  std::string error = printer.LastError();
  printer.AbortDocument();
  return error;
}

}  // namespace morvalen::approval
