/*
 * Pins the transaction telegram down byte by byte through an independent table of 0-based frame
 * offsets. It checks that every field lands where the table says with the right alignment, and
 * that each sender fills its own column of fields. It also covers what a missing settings file
 * gives and how a hand-built 978-byte "0200" answer and a "0700" balance answer are read and
 * written back. The fixture writes issuer code and store number to a temporary settings file and
 * uses a fixed fake clock.
 */
#include "approval/transaction_telegram.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "approval/telegram_frame.h"
#include "approval/terminal_settings.h"
#include "common/ansi_text.h"
#include "platform/testing/fake_clock.h"
#include "platform/testing/temp_root.h"
#include "platform/text_codec.h"

namespace morvalen::approval {

using common::AnsiLen;
using common::FixField;

namespace {

using F = TransactionFields;
// Converts literal UTF-8 to the ANSI bytes the telegram carries, so widths below count ANSI bytes
// (a Hangul syllable is two).
std::string A(const char* utf8) { return platform::Utf8ToAnsi(utf8); }

// Offsets in the plain frame (the length field takes bytes 0..3).
struct Layout {
  // Kept apart from kFields so the expected offsets are written out rather than recomputed by the
  // code under test.
  const char* name;
  std::string F::*field;
  size_t offset;
  int width;
  bool numeric;
};
// Each offset is the previous offset plus its width, starting at 4 after the length field; Extra
// ends at 309 + 145 = 454.
const Layout kLayout[] = {
    {"MsgType", &F::MsgType, 4, 4, true},
    {"IssueCode", &F::IssueCode, 8, 4, true},
    {"SendDate", &F::SendDate, 12, 8, true},
    {"SendTime", &F::SendTime, 20, 6, true},
    {"TraceNo", &F::TraceNo, 26, 12, true},
    {"RespCode", &F::RespCode, 38, 2, true},
    {"MerchantNo", &F::MerchantNo, 40, 15, false},
    {"TranDate", &F::TranDate, 55, 8, true},
    {"TranTime", &F::TranTime, 63, 6, true},
    {"ServiceCode", &F::ServiceCode, 69, 2, true},
    {"EntryMode", &F::EntryMode, 71, 1, false},
    {"CardData", &F::CardData, 72, 37, false},
    {"Reserved16", &F::Reserved16, 109, 16, false},
    {"Amount", &F::Amount, 125, 10, true},
    {"ApprovalNo", &F::ApprovalNo, 135, 12, false},
    {"OrgApprovalDate", &F::OrgApprovalDate, 147, 8, false},
    {"OrgApprovalNo", &F::OrgApprovalNo, 155, 12, false},
    {"MonthSupport", &F::MonthSupport, 167, 9, false},
    {"MonthUsed", &F::MonthUsed, 176, 9, false},
    {"MonthRemain", &F::MonthRemain, 185, 9, false},
    {"CancelKind", &F::CancelKind, 194, 1, false},
    {"Reserved9", &F::Reserved9, 195, 9, false},
    {"CareCode", &F::CareCode, 204, 3, false},
    {"TeacherCode", &F::TeacherCode, 207, 10, false},
    {"TeacherName", &F::TeacherName, 217, 10, false},
    {"StudentName", &F::StudentName, 227, 10, false},
    {"SchoolName", &F::SchoolName, 237, 40, false},
    {"MessageText", &F::MessageText, 277, 32, false},
    {"Extra", &F::Extra, 309, 145, false},
};

// Filling every field with "7" makes alignment visible: numeric fields read "0…07", others "7"
// followed by blanks.
TEST(TransactionTelegramTest, EveryFieldSitsAtItsOffsetWithItsWidthAndAlignment) {
  F fields;
  for (const Layout& l : kLayout) fields.*l.field = "7";
  const std::string frame = BuildPlainFrame(FormatTransactionBody(fields));
  // 4-byte length field plus 450-byte body; the length field states the body's 450.
  ASSERT_EQ(frame.size(), 454u);
  EXPECT_EQ(frame.substr(0, 4), "0450");
  for (const Layout& l : kLayout) {
    std::string expected = l.numeric ? std::string(l.width - 1, '0') + "7" : "7" + std::string(l.width - 1, ' ');
    EXPECT_EQ(frame.substr(l.offset, l.width), expected) << l.name;
  }
  // Reading takes each field from its 1-based position (offset + 1).
  F read = ReadTransactionResponse(frame);
  // Reading must give back exactly the padded bytes at each offset, showing
  // ReadTransactionResponse's 1-based positions line up with offset + 1.
  for (const Layout& l : kLayout) EXPECT_EQ(read.*l.field, frame.substr(l.offset, l.width)) << l.name;
}

class BuildTransactionBodyTest : public ::testing::Test {
 protected:
  // The fixture state feeds every sender; each test changes only what it checks.
  void SetUp() override {
    ASSERT_TRUE(drive_.files.CreateDirectories("C:\\Morvalen"));
    ASSERT_TRUE(PutIniValue(drive_.files, "TessarinInfo", "vardo_Issue_code", "SPED", kSettingsFile));
    // Its last six bytes, "456789", end up in every trace number below.
    ASSERT_TRUE(PutIniValue(drive_.files, "ComInfo", "Number", "M00123456789", kSettingsFile));
    window_.msg_type = "0500";
    window_.card_number = "9410123456781234";
    window_.entry_mode = "0";
    window_.amount = "12,000";
    // Leading and trailing blanks check that original approval date and number are trimmed.
    window_.org_auth_date = " 20261201 ";
    window_.org_approval_no = "  A1234 ";
    window_.care_code = "C07";
    window_.teacher_code = "T000000042";
    window_.teacher_name = A("김선생");
    window_.reason_choice = A("1 : 회기추가");
    // Only used when other_reason is set; by default the chosen entry "1 : 회기추가" goes into
    // MessageText.
    window_.reason_text = A("  기타 사유  ");
  }
  F Build(TelegramSource source) {
    // The "0450" prefix stands for the length field so the body starts at position 5, as in a
    // received frame.
    return ReadTransactionResponse("0450" + BuildTransactionBody(drive_.files, clock_, source, window_));
  }

  platform::testing::TempDrive drive_;
  platform::testing::FakeClock clock_;  // 2026-12-16 14:03:05
  TransactionInputs window_;
};

// One row per field with the expected value from each source; the inquiry column shows which
// window values that source ignores.
TEST_F(BuildTransactionBodyTest, EachSenderFillsItsColumn) {
  const F main = Build(TelegramSource::kMainWindow);
  const F cancel = Build(TelegramSource::kAutoCancel);
  const F inquiry = Build(TelegramSource::kCardInquiry);
  // The 16-digit card number padded to the 37-byte CardData width.
  const std::string card = "9410123456781234" + std::string(21, ' ');
  struct Row {
    const char* field;
    std::string main, cancel, inquiry;
    std::string F::*member;
  };
  // CancelKind " " for the inquiry comes from an empty value padded to width 1; the cancellation's
  // blank TeacherCode comes from never setting it.
  const Row rows[] = {
      {"MsgType", "0500", "0600", "0200", &F::MsgType},
      {"IssueCode", "SPED", "SPED", "SPED", &F::IssueCode},
      {"SendDate", "20261216", "20261216", "20261216", &F::SendDate},
      {"SendTime", "140305", "140305", "140305", &F::SendTime},
      {"TraceNo", "140305456789", "140305456789", "140305456789", &F::TraceNo},
      {"RespCode", "00", "00", "00", &F::RespCode},
      {"MerchantNo", "M00123456789   ", "M00123456789   ", "M00123456789   ", &F::MerchantNo},
      {"TranDate", "20261216", "20261216", "20261216", &F::TranDate},
      {"ServiceCode", "11", "11", "21", &F::ServiceCode},
      {"EntryMode", "0", "0", "0", &F::EntryMode},
      {"CardData", card, card, card, &F::CardData},
      {"Amount", "0000012000", "0000012000", "0000000000", &F::Amount},
      {"OrgApprovalDate", "20261201", "20261201", "        ", &F::OrgApprovalDate},
      {"OrgApprovalNo", "A1234       ", "A1234       ", std::string(12, ' '), &F::OrgApprovalNo},
      {"CancelKind", "0", "2", " ", &F::CancelKind},
      {"CareCode", "C07", "C07", "   ", &F::CareCode},
      {"TeacherCode", "T000000042", std::string(10, ' '), std::string(10, ' '), &F::TeacherCode},
      {"TeacherName", A("김선생") + "    ", A("김선생") + "    ", std::string(10, ' '), &F::TeacherName},
      {"MessageText", FixField(A("1 : 회기추가"), false, 32), FixField(A("1 : 회기추가"), false, 32),
       std::string(32, ' '), &F::MessageText},
      {"Extra", std::string(145, ' '), std::string(145, ' '), std::string(145, ' '), &F::Extra},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(main.*r.member, r.main) << "main window " << r.field;
    EXPECT_EQ(cancel.*r.member, r.cancel) << "automatic cancellation " << r.field;
    EXPECT_EQ(inquiry.*r.member, r.inquiry) << "card inquiry " << r.field;
  }
}

// A "0600" from the main window gives CancelKind "7"; empty codes come out blank; "other" takes
// the trimmed typed reason. The 12-byte name is cut to 10 bytes, five syllables, without splitting
// one.
TEST_F(BuildTransactionBodyTest, WindowChoicesChangeTheirFields) {
  window_.msg_type = "0600";
  window_.care_code = window_.teacher_code = "";
  window_.other_reason = true;
  window_.teacher_name = A("가나다라마바");  // six syllables, twelve bytes
  F f = Build(TelegramSource::kMainWindow);
  EXPECT_EQ(f.CancelKind, "7");
  EXPECT_EQ(f.CareCode, "   ");
  EXPECT_EQ(f.TeacherCode, std::string(10, ' '));
  EXPECT_EQ(f.MessageText, FixField(A("기타 사유"), false, 32));
  EXPECT_EQ(f.TeacherName, A("가나다라마"));

  window_.msg_type = "0700";
  window_.teacher_name = A("김선생");  // the only Hangul left in the body
  window_.other_reason = false;
  window_.reason_choice = "";
  const std::string body = BuildTransactionBody(drive_.files, clock_, TelegramSource::kMainWindow, window_);
  // The body stays 450 ANSI bytes even with Hangul in it.
  EXPECT_EQ(AnsiLen(body), 450);
  // The length field is three less than the 450 bytes, one for each two-byte syllable of "김선생".
  EXPECT_EQ(BuildPlainFrame(body).substr(0, 4), "0447");
  // A "0700" sends CancelKind "0", and the body still reads back correctly behind that shorter
  // length field.
  EXPECT_EQ(ReadTransactionResponse("0447" + body).CancelKind, "0");
}

// An empty drive has no settings file: the trace number is six zeros then the time, the issuer
// code zero-fills to "0000" and the merchant number is blank.
TEST_F(BuildTransactionBodyTest, BeforeTheFirstLoginTheTraceNumberIsZerosAndTheTime) {
  platform::testing::TempDrive empty;
  const std::string body = BuildTransactionBody(empty.files, clock_, TelegramSource::kCardInquiry, window_);
  F f = ReadTransactionResponse("0450" + body);
  EXPECT_EQ(f.TraceNo, "000000140305");
  EXPECT_EQ(f.IssueCode, "0000");
  EXPECT_EQ(f.MerchantNo, std::string(15, ' '));
}

// A "0200" response of 978 bytes, assembled by hand field by field.
std::string CardInquiryResponse() {
  std::string body(450, ' ');
  body.replace(34, 2, "00");
  body.replace(223, 10, FixField(A("이학생"), false, 10));
  std::string frame = "0974" + body + "  ";
  const char* areas[] = {"언어치료", "미술치료", "음악치료"};
  for (int k = 0; k < 9; ++k) {
    if (k < 3) {
      // Entry k: "C0k", 9 blanks, amount "1k0000", the area in 20 bytes, "T00000000k" and the
      // teacher name in 10 bytes, 58 bytes in all.
      frame += "C0" + std::to_string(k + 1) + std::string(9, ' ') + "1" + std::to_string(k) + "0000" +
               FixField(A(areas[k]), false, 20) + "T00000000" + std::to_string(k + 1) +
               FixField(A("박선생"), false, 10);
    } else {
      frame += std::string(58, ' ');
    }
  }
  return frame;
}

// The first three entries come back as built and the other six as blank slots; the same frame also
// reads as an ordinary response.
TEST(CareEntitlementsTest, A978ByteCardInquiryResponseGivesNineEntries) {
  const std::string frame = CardInquiryResponse();
  ASSERT_EQ(frame.size(), 978u);
  CareEntitlements entries = ReadCareEntitlements(frame);
  EXPECT_EQ(entries[0].care_code, "C01");
  EXPECT_EQ(entries[0].amount, "100000");
  EXPECT_EQ(entries[1].amount, "110000");
  EXPECT_EQ(entries[2].area_name, FixField(A("음악치료"), false, 20));
  EXPECT_EQ(entries[2].teacher_code, "T000000003");
  EXPECT_EQ(entries[2].teacher_name, FixField(A("박선생"), false, 10));
  for (int k = 3; k < 9; ++k) {
    EXPECT_EQ(entries[k].care_code, "   ") << k;
    EXPECT_EQ(entries[k].teacher_name, std::string(10, ' ')) << k;
  }
  EXPECT_EQ(ReadTransactionResponse(frame).StudentName, FixField(A("이학생"), false, 10));
  // The server's side lays the appendix out the same way.
  CareEntitlements served{};
  std::copy_n(entries.begin(), 3, served.begin());
  EXPECT_EQ(FormatCareAppendix(served), frame.substr(454));
  // A frame cut short gives blank entries, not an error.
  EXPECT_EQ(ReadCareEntitlements(frame.substr(0, 500))[5].teacher_name, "");
}

// Amounts at 0-based offsets 310/319 and 329/338, leaving blanks at 309 and 328, the layout
// FormatBalanceBreakdown writes.
TEST(BalanceBreakdownTest, ReadsTheFourAmountsOfABalanceInquiryResponse) {
  std::string frame = "0450" + std::string(450, ' ');
  frame.replace(310, 9, "000012000");
  frame.replace(319, 9, "000088000");
  frame.replace(329, 9, "000005000");
  frame.replace(338, 9, "000045000");
  BalanceBreakdown b = ReadBalanceBreakdown(frame);
  EXPECT_EQ(b.therapy_used, "000012000");
  EXPECT_EQ(b.therapy_remain, "000088000");
  EXPECT_EQ(b.after_school_used, "000005000");
  EXPECT_EQ(b.after_school_remain, "000045000");
  EXPECT_EQ(FormatBalanceBreakdown(b), frame.substr(309, 145));
  // A frame holding only the length field gives empty amounts rather than an error.
  EXPECT_EQ(ReadBalanceBreakdown("0450").therapy_used, "");
}

}  // namespace
}  // namespace morvalen::approval
