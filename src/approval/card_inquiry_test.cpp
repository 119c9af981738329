/*
 * Checks which reader texts count as a card and the lines and values kept for accepted and
 * rejected inquiry answers. Expected texts are compared as ANSI bytes.
 */
#include "approval/card_inquiry.h"

#include <gtest/gtest.h>

#include "common/ansi_text.h"
#include "platform/text_codec.h"

namespace morvalen::approval {

using common::FixField;

namespace {

// Converts UTF-8 literals into the ANSI bytes the code under test produces.
std::string A(const char* utf8) { return platform::Utf8ToAnsi(utf8); }

TEST(CardInquiryTest, OnlySixteenDigitsFromTheReaderAreACard) {
  struct Case {
    const char* name;
    std::string typed;
    std::optional<std::string> card;
  };
  // The last case shows the check is on the first 16 bytes, not on the digits before the last '=':
  // "9410=9410…" has '=' at its fifth byte.
  const Case cases[] = {
      {"track up to the separator", "9410123456781234=", "9410123456781234"},
      {"track with its whole second part", "9410123456781234=2512101000", "9410123456781234"},
      {"too short", "941012345678=", std::nullopt},
      {"empty", "", std::nullopt},
      {"letters", "94101234ABCD1234=", std::nullopt},
      {"a second swipe appended to a short first", "9410=9410123456781234=", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(CardNumberFromReader(c.typed), c.card) << c.name;
  EXPECT_EQ(BadCardMessage(), A("카드번호를 정확히 입력해주세요"));
}

TEST(CardInquiryTest, AcceptedAndRejectedAnswers) {
  TransactionFields f;
  f.RespCode = "00";
  f.StudentName = FixField(A("이하늘"), false, 10);
  f.SchoolName = FixField(A("한빛학교"), false, 40);
  // Trailing blanks are allowed; the expected line shows "280,000".
  f.MonthRemain = "280000   ";
  CareEntitlements entries{};
  entries[0] = {"C01", "100000", FixField(A("언어치료"), false, 20), "T000000001", FixField(A("박선생"), false, 10)};
  CardInquiryOutcome ok = ReadCardInquiryOutcome(f, entries);
  EXPECT_TRUE(ok.accepted);
  EXPECT_EQ(ok.lines, (std::vector<std::string>{A("카드정보조회가 정상처리 되었습니다."), A("학생이름   : ") + f.StudentName,
                                                A("학교명     : ") + f.SchoolName, A("월잔여금액 : 280,000")}));
  EXPECT_EQ(ok.teacher, FixField(A("박선생"), false, 10));
  EXPECT_EQ(ok.amount, "100,000");
  EXPECT_EQ(ok.entries[0].care_code, "C01");

  // Any code other than "00" is a rejection; its message comes from ResponseCodeText.
  f.RespCode = "17";
  CardInquiryOutcome no = ReadCardInquiryOutcome(f, entries);
  EXPECT_FALSE(no.accepted);
  EXPECT_EQ(no.lines, (std::vector<std::string>{A("카드정보조회가 거절 되었습니다."), A("응답코드   : 17"),
                                                A("응답메세지 : 미등록카드번호")}));
  EXPECT_EQ(no.entries[0].care_code, "") << "a rejected answer loads no therapies";
}

}  // namespace
}  // namespace morvalen::approval
