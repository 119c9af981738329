/*
 * Prints a receipt on the fixture's recording printer and checks the recorded operations in order:
 * frames, each text's row and position. It also checks how the receipt prompt reacts to a failing
 * printer and to the no answer.
 */
#include "approval/receipt_printing.h"

#include "approval/receipt_presenter.h"
#include "approval/terminal_texts.h"
#include "approval/testing/terminal_fixture.h"

namespace morvalen::approval {
namespace {

ReceiptData Receipt() {
  return {Ansi("카드 승인"), "9410123456781234", "20261216  9:30:15", "A00000000001", "1,234,567", "268,000",
          Ansi("언어치료"), Ansi("박선생")};
}
StoreInfo Store() { return {Ansi("바르도 언어치료센터"), "000123456789", Ansi("서울특별시 중구 세종대로 1"), "02-555-0100"}; }

class ReceiptPrintingTest : public testing::TerminalFixture {
 public:
  std::vector<testing::RecordingPrinter::Op> Texts() {
    std::vector<testing::RecordingPrinter::Op> texts;
    for (const auto& op : printer_.ops) {
      if (op.kind == "text") texts.push_back(op);
    }
    return texts;
  }
};

TEST_F(ReceiptPrintingTest, BothCopiesStandAtTheirMillimetres) {
  ASSERT_EQ(PrintReceipt(printer_, Receipt(), Store()), std::nullopt);
  ASSERT_GE(printer_.ops.size(), 2u);
  EXPECT_EQ(printer_.ops.front().kind, "start");
  EXPECT_EQ(printer_.ops.back().kind, "end");
  const auto& font = printer_.ops[1];
  EXPECT_EQ(font.kind, "font");
  EXPECT_EQ(font.text, "D2Coding");
  // The font operation records the point size in x and the bold flag in y.
  EXPECT_EQ(font.x, 9);
  EXPECT_EQ(font.y, 1);

  std::vector<std::pair<double, double>> rects;
  for (const auto& op : printer_.ops) {
    if (op.kind == "rect") {
      EXPECT_EQ(op.x, 0);
      EXPECT_EQ(op.x2, 75);
      rects.emplace_back(op.y, op.y2);
    }
  }
  EXPECT_EQ(rects, (std::vector<std::pair<double, double>>{{0, 110}, {120, 225}}));

  // Rows of one copy in printing order. A repeated row is a label followed by its right-aligned
  // value on the same row, giving 27 texts per copy.
  const std::vector<double> ys = {8, 14, 20, 23, 26, 29, 32, 35, 38, 41, 41, 44, 44, 47, 47, 50, 50,
                                  53, 53, 56, 56, 59, 59, 62, 65, 68, 71};
  auto texts = Texts();
  ASSERT_EQ(texts.size(), 2 * ys.size());
  for (size_t i = 0; i < ys.size(); ++i) {
    EXPECT_EQ(texts[i].y, ys[i]) << texts[i].text;
    // The store copy's texts follow the customer copy's in the same order, each 115 mm lower.
    EXPECT_EQ(texts[ys.size() + i].y, ys[i] + 115) << texts[ys.size() + i].text;
  }
  // Centre: (65 - width) / 2 + 5; left: 5; right: 70 - width (1.5 mm a byte).
  struct Line {
    size_t index;
    std::string text;
    double x;
  };
  const std::string separator(66, '-');
  // Widths count ANSI bytes, two per Hangul character. The title is 23 bytes, so it starts at (65
  // - 34.5) / 2 + 5 = 20.25 mm; the masked number is 19 bytes, so it starts at 70 - 28.5 = 41.5
  // mm.
  const Line lines[] = {
      {0, "특수교육지원 카드영수증", (65 - 1.5 * 23) / 2 + 5},
      {1, "( 고 객 용 )", (65 - 1.5 * 12) / 2 + 5},
      {2, separator, (65 - 1.5 * 66) / 2 + 5},
      {3, "상호 : 바르도 언어치료센터", 5},
      {7, separator, (65 - 1.5 * 66) / 2 + 5},
      {8, "[카드 승인]", 5},
      {9, "카드번호 :", 5},
      {10, "9410-1234-****-1234", 70 - 1.5 * 19},
      {15, "승인금액 :", 5},
      {16, "1,234,567", 70 - 1.5 * 9},
      {24, "결제 취소시 영수증을 지참해 주시기 바랍니다.", (65 - 1.5 * 44) / 2 + 5},
      {26, "[서 명]", 5},
      {ys.size() + 1, "( 가맹점용 )", (65 - 1.5 * 12) / 2 + 5},
  };
  // The last entry, index 28, is the second text of the store copy, its label.
  for (const Line& line : lines) {
    EXPECT_EQ(texts[line.index].text, line.text) << line.index;
    EXPECT_DOUBLE_EQ(texts[line.index].x, line.x) << line.text;
  }
}

class RecordingReceiptView final : public ReceiptView {
 public:
  void Close() override { closed = true; }
  bool closed = false;
};

TEST_F(ReceiptPrintingTest, PrintFailureIsShownAndThePromptStillCloses) {
  // Makes the recording printer fail partway through. The presenter must still show the reason
  // once, abort the job and close the prompt.
  printer_.fail_at = 5;
  RecordingReceiptView view;
  ReceiptPresenter prompt(services_, view, Receipt());
  prompt.OnYes();
  ASSERT_EQ(messages_.shown.size(), 1u);
  EXPECT_EQ(messages_.shown[0].text, "printer offline");
  EXPECT_EQ(messages_.shown[0].title, "Print Error!");
  EXPECT_EQ(messages_.shown[0].icon, platform::MessageBoxIcon::kError);
  EXPECT_EQ(printer_.ops.back().kind, "abort");
  EXPECT_TRUE(view.closed);
}

TEST_F(ReceiptPrintingTest, NoPrintsNothing) {
  RecordingReceiptView view;
  ReceiptPresenter prompt(services_, view, Receipt());
  prompt.OnNo();
  // No operations at all: the document is never even started.
  EXPECT_TRUE(printer_.ops.empty());
  EXPECT_TRUE(view.closed);
}

}  // namespace
}  // namespace morvalen::approval
