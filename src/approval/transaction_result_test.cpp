/*
 * Checks the result formatting against fixed answers. Amount and time cases cover padding, leading
 * zeros, all zeros, blanks and non-digits. A table of type and response-code pairs pins the exact
 * result lines. The receipt test covers which answers get a receipt and how each receipt field is
 * derived.
 */
#include "approval/transaction_result.h"

#include <gtest/gtest.h>

#include "common/ansi_text.h"
#include "platform/text_codec.h"

namespace morvalen::approval {

using common::FixField;

namespace {

// Converts a UTF-8 literal to the ANSI bytes the code under test produces and reads.
std::string A(const char* utf8) { return platform::Utf8ToAnsi(utf8); }

TEST(TransactionResultTest, AmountsAndTimesAreFormatted) {
  struct Case {
    std::string in, out;
  };
  // Trailing blanks go, "000000000" keeps one zero, all blanks give "", and "12a" is not digits so
  // it passes through.
  const Case won[] = {{"0000012000", "12,000"}, {"280000   ", "280,000"}, {"000000000", "0"},
                      {"1234567", "1,234,567"}, {"999", "999"},         {"   ", ""},
                      {"12a", "12a"}};
  for (const Case& c : won) EXPECT_EQ(FormatWon(c.in), c.out) << c.in;
  const Case times[] = {{"093015", "9:30:15"}, {"140305", "14:03:05"}, {"000512", "0:05:12"}, {"12", "12"}};
  for (const Case& c : times) EXPECT_EQ(FormatTranTime(c.in), c.out) << c.in;
}

// An answer with every field padded to a fixed width; only the response code varies between cases.
TransactionFields Answer(const char* code) {
  TransactionFields f;
  f.RespCode = code;
  f.ApprovalNo = "00000007    ";
  f.StudentName = FixField(A("이하늘"), false, 10);
  f.SchoolName = FixField(A("한빛학교"), false, 40);
  f.MonthSupport = "300000   ";
  f.MonthUsed = "32000    ";
  f.MonthRemain = "268000   ";
  f.MessageText = FixField(A("재조회요망"), false, 32);
  // Sixteen digits and 21 blanks; the receipt keeps only the digits.
  f.CardData = "9410123456781234" + std::string(21, ' ');
  f.TranDate = "20261216";
  f.TranTime = "093015";
  f.Amount = "0000012000";
  return f;
}

TEST(TransactionResultTest, LinesFollowTheTypeAndTheOutcome) {
  // Therapy used, therapy remaining, after-school used, after-school remaining, in the order the
  // expected lines show them.
  const BalanceBreakdown balances{"000012000", "000088000", "000005000", "000045000"};
  // Padded fields appear as sent; only the three amounts are formatted.
  const std::vector<std::string> holder = {
      A("승인번호   : ") + "00000007    ", A("학생이름   : ") + FixField(A("이하늘"), false, 10),
      A("학교명     : ") + FixField(A("한빛학교"), false, 40), A("월지원금액 : 300,000"),
      A("월사용금액 : 32,000"), A("월잔여금액 : 268,000")};
  auto with_holder = [&](const char* first) {
    std::vector<std::string> lines{A(first)};
    lines.insert(lines.end(), holder.begin(), holder.end());
    return lines;
  };
  struct Case {
    const char* name;
    TransactionType type;
    const char* code;
    std::vector<std::string> lines;
  };
  // "77" takes its text from the code table, and "32" gets an empty text after the label. Rejected
  // cancellations and balance inquiries show the server's MessageText with its padding.
  const Case cases[] = {
      {"approval accepted", TransactionType::kApproval, "00", with_holder("승인요청이 정상처리 되었습니다")},
      {"approval rejected: the table's text", TransactionType::kApproval, "77",
       {A("승인요청이 거절 되었습니다."), A("응답코드   : 77"), A("응답메세지 : 미등록가맹점")}},
      {"approval rejected with a code the table lacks", TransactionType::kApproval, "32",
       {A("승인요청이 거절 되었습니다."), A("응답코드   : 32"), A("응답메세지 : ")}},
      {"cancellation accepted", TransactionType::kCancellation, "00", with_holder("취소요청이 정상처리 되었습니다")},
      {"cancellation rejected: the server's text", TransactionType::kCancellation, "51",
       {A("취소요청이 거절 되었습니다"), A("거절코드   : 51"), A("거절메세지 : ") + FixField(A("재조회요망"), false, 32)}},
      {"balance accepted", TransactionType::kBalanceInquiry, "00",
       {A("잔액조회가 정상처리 되었습니다"), A("학생이름   : ") + FixField(A("이하늘"), false, 10),
        A("학교명     : ") + FixField(A("한빛학교"), false, 40), A("월지원금액 : 300,000"),
        A("치료지원 월사용금액 : 12,000"), A("치료지원 월잔여금액 : 88,000"), A("방과후 월사용금액 :  5,000"),
        A("방과후 월잔여금액 :  45,000")}},
      {"balance rejected", TransactionType::kBalanceInquiry, "51",
       {A("잔액조회가 거절 되었습니다"), A("거절코드   : 51"), A("거절메세지 : ") + FixField(A("재조회요망"), false, 32)}},
  };
  for (const Case& c : cases) EXPECT_EQ(ResultLines(c.type, Answer(c.code), balances), c.lines) << c.name;
}

TEST(TransactionResultTest, ReceiptDataOfAcceptedApprovalsAndCancellations) {
  EXPECT_TRUE(HasReceipt(TransactionType::kApproval, Answer("00")));
  EXPECT_TRUE(HasReceipt(TransactionType::kCancellation, Answer("00")));
  EXPECT_FALSE(HasReceipt(TransactionType::kBalanceInquiry, Answer("00")));
  EXPECT_FALSE(HasReceipt(TransactionType::kApproval, Answer("51")));
  // Both free-text fields lose leading and trailing blanks.
  ReceiptData r = MakeReceiptData(TransactionType::kApproval, Answer("00"), A(" 언어치료   "), A("박선생    "));
  EXPECT_EQ(r.kind, A("카드 승인"));
  EXPECT_EQ(r.card_number, "9410123456781234");
  // Date, two blanks, then the time without its leading zero.
  EXPECT_EQ(r.date_time, "20261216  9:30:15");
  EXPECT_EQ(r.approval_no, "00000007");
  EXPECT_EQ(r.amount, "12,000");
  EXPECT_EQ(r.remaining, "268,000");
  EXPECT_EQ(r.therapy_area, A("언어치료"));
  EXPECT_EQ(r.teacher, A("박선생"));
  // The kind depends only on the type; empty area and teacher are allowed.
  EXPECT_EQ(MakeReceiptData(TransactionType::kCancellation, Answer("00"), "", "").kind, A("카드 취소"));
}

}  // namespace
}  // namespace morvalen::approval
