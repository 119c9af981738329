/*
 * Checks the response code table: codes that share a text, codes absent from it, and empty, blank
 * or one-digit inputs, all of which give an empty text.
 */
#include "approval/response_codes.h"

#include <gtest/gtest.h>

#include "platform/text_codec.h"

namespace morvalen::approval {
namespace {

TEST(ResponseCodesTest, TextsOfCodes) {
  struct Case {
    const char* code;
    const char* text;  // UTF-8
  };
  const Case cases[] = {
      {"00", "정상완료"},          {"16", "미등록가맹점"},     {"77", "미등록가맹점"},
      {"73", "거래불가능금액"},    {"75", "거래불가능금액"},   {"24", "한도초과Point 적립"},
      {"82", "time-out 전문응답"}, {"99", "미등록 치료항목"},  {"32", ""},
      {"36", ""},                  {"80", ""},                 {"", ""},
      {"  ", ""},                  {"0", ""},
  };
  // Expected texts are converted because the table returns ANSI text; codes are matched exactly,
  // so "0" is not "00".
  for (const Case& c : cases)
    EXPECT_EQ(ResponseCodeText(c.code), platform::Utf8ToAnsi(c.text)) << "code '" << c.code << "'";
}

}  // namespace
}  // namespace morvalen::approval
