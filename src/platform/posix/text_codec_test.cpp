#include <gtest/gtest.h>

#include "platform/text_codec.h"

namespace morvalen::platform {
namespace {

TEST(TextCodec, KoreanRoundTripsThroughCodePage949) {
  const std::string utf8 = "바르도 업데이트";
  std::string ansi = Utf8ToAnsi(utf8);
  EXPECT_EQ(ansi, "\xB9\xD9\xB8\xA3\xB5\xB5 \xBE\xF7\xB5\xA5\xC0\xCC\xC6\xAE");
  EXPECT_EQ(AnsiToUtf8(ansi), utf8);
}

TEST(TextCodec, InvalidBytesBecomeQuestionMarks) {
  EXPECT_EQ(AnsiToUtf8("ab\xB9"), "ab?");     // lead byte cut off at the end
  EXPECT_EQ(Utf8ToAnsi("x\xFFy"), "x?y");     // not UTF-8
  EXPECT_EQ(Utf8ToAnsi("\xF0\x9F\x98\x80"), "?");  // no such character in 949
}

}  // namespace
}  // namespace morvalen::platform
