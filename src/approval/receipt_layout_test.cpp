/*
 * Checks the receipt layout against a font 1.5 mm wide per byte. It covers both frames, each
 * line's row, and its left, centred or right-aligned position in each copy, plus the copy labels
 * and card number masking. Texts are converted to the ANSI code page first, because that is what
 * the layout receives.
 */
#include "approval/receipt_layout.h"

#include <gtest/gtest.h>

#include <set>

#include "platform/text_codec.h"

namespace morvalen::approval {
namespace {

// Converts UTF-8 literals so the expected texts are byte-equal to the layout's output and widths
// count ANSI bytes.
std::string A(const char* utf8) { return platform::Utf8ToAnsi(utf8); }

// A font of 1.5 mm per byte is enough to tell the alignments apart.
double Width(std::string_view text) { return 1.5 * static_cast<double>(text.size()); }

ReceiptData Data() {
  ReceiptData d;
  d.kind = A("카드 승인");
  d.card_number = "9410123456781234";
  d.date_time = "20261216  9:30:15";
  d.approval_no = "00000007";
  d.amount = "1,234,567";
  d.remaining = "268,000";
  d.therapy_area = A("언어치료");
  d.teacher = A("박선생");
  return d;
}

// Matches text and row together, so a line placed on the wrong row counts as missing.
const ReceiptText* Find(const ReceiptPage& page, const std::string& text, double y) {
  for (const ReceiptText& t : page.texts)
    if (t.text == text && t.y == y) return &t;
  return nullptr;
}

TEST(ReceiptLayoutTest, TwoFramedCopiesWithTheirLinesInPlace) {
  const StoreInfo store{A("바르도 센터"), "000123456789", A("서울 중구"), "02-555-0100"};
  const ReceiptPage page = LayoutReceipt(Data(), store, Width);
  ASSERT_EQ(page.frames.size(), 2u);
  EXPECT_EQ(page.frames[0].top, 0);
  EXPECT_EQ(page.frames[0].bottom, 110);
  EXPECT_EQ(page.frames[1].top, 120);
  EXPECT_EQ(page.frames[1].bottom, 225);
  EXPECT_EQ(page.frames[1].right, 75);

  const std::string separator(66, '-');
  struct Line {
    std::string text;
    double y;  // customer copy; the store copy 115 mm lower
    double x;
  };
  // Centres within 65 mm starting at 5 mm: a 12-byte label is 18 mm wide, so it starts at (65 -
  // 18) / 2 + 5 = 28.5. Right-aligned texts end at 70 mm.
  auto centre = [](const std::string& t) { return (65 - Width(t)) / 2 + 5; };
  auto right = [](const std::string& t) { return 70 - Width(t); };
  const Line lines[] = {
      {A("특수교육지원 카드영수증"), 8, centre(A("특수교육지원 카드영수증"))},
      {separator, 20, centre(separator)},
      {A("상호 : 바르도 센터"), 23, 5},
      {A("가맹점번호 : ") + "000123456789", 26, 5},
      {A("주소 : 서울 중구"), 29, 5},
      {"TEL  : 02-555-0100", 32, 5},
      {separator, 35, centre(separator)},
      {"[" + A("카드 승인") + "]", 38, 5},
      {A("카드번호 :"), 41, 5},
      {"9410-1234-****-1234", 41, right("9410-1234-****-1234")},
      {"20261216  9:30:15", 44, right("20261216  9:30:15")},
      {"00000007", 47, right("00000007")},
      {"1,234,567", 50, right("1,234,567")},
      {"268,000", 53, right("268,000")},
      {A("언어치료"), 56, right(A("언어치료"))},
      {A("치료강사 :"), 59, 5},
      {separator, 62, centre(separator)},
      {A("결제 취소시 영수증을 지참해 주시기 바랍니다."), 65, centre(A("결제 취소시 영수증을 지참해 주시기 바랍니다."))},
      {separator, 68, centre(separator)},
      {A("[서 명]"), 71, 5},
  };
  for (const Line& l : lines) {
    // Checks each line in both copies; the store copy sits 115 mm lower, so the title expected at
    // 8 is expected again at 123.
    for (double shift : {0.0, 115.0}) {
      const ReceiptText* t = Find(page, l.text, l.y + shift);
      ASSERT_NE(t, nullptr) << platform::AnsiToUtf8(l.text) << " at " << l.y + shift;
      EXPECT_DOUBLE_EQ(t->x, l.x) << platform::AnsiToUtf8(l.text);
    }
  }
  // Only the copy label differs between copies: the customer label is at 14 and the store label at
  // 129, never the other way round.
  EXPECT_NE(Find(page, A("( 고 객 용 )"), 14), nullptr);
  EXPECT_NE(Find(page, A("( 가맹점용 )"), 129), nullptr);
  EXPECT_EQ(Find(page, A("( 고 객 용 )"), 129), nullptr);
  std::set<double> rows;
  for (const ReceiptText& t : page.texts) rows.insert(t.y);
  // Each copy has twenty distinct rows: the nineteen listed above plus the label at 14. A text on
  // any new row would raise the count.
  EXPECT_EQ(rows.size(), 2u * 20) << "one row per line, nothing else";
}

TEST(ReceiptLayoutTest, CardNumbersAreMaskedInGroupsOfFour) {
  EXPECT_EQ(MaskReceiptCardNumber("9410123456781234"), "9410-1234-****-1234");
  // An eight-digit input still yields all four groups, because its first eight characters also end
  // with the last four: 94101234 gives 9410-1234 and then 1234.
  EXPECT_EQ(MaskReceiptCardNumber("94101234"), "9410-1234-****-1234");
}

}  // namespace
}  // namespace morvalen::approval
