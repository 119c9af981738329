/*
 * Checks that tests run under ANSI code page 949 and that UTF-8 to ANSI conversion gives fixed
 * bytes, turning an invalid byte or an unmappable character into a question mark.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include "platform/text_codec.h"

namespace morvalen {
namespace {

TEST(CodePage, TestRunnerUsesTheKoreanAnsiCodePage) { EXPECT_EQ(::GetACP(), 949u); }

TEST(CodePage, ConversionMatchesTheNativeBuild) {
  // The same bytes the iconv-based native conversion produces.
  EXPECT_EQ(platform::Utf8ToAnsi("바르도 업데이트"), "\xB9\xD9\xB8\xA3\xB5\xB5 \xBE\xF7\xB5\xA5\xC0\xCC\xC6\xAE");
  EXPECT_EQ(platform::AnsiToUtf8("\xB9\xD9\xB8\xA3\xB5\xB5"), "바르도");
  EXPECT_EQ(platform::Utf8ToAnsi("x\xFFy"), "x?y");
  EXPECT_EQ(platform::Utf8ToAnsi("\xF0\x9F\x98\x80"), "?");
}

}  // namespace
}  // namespace morvalen
