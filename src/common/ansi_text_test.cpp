#include "common/ansi_text.h"

#include <gtest/gtest.h>

#include "platform/text_codec.h"

namespace morvalen::common {
namespace {

using platform::AnsiToUtf8;
using platform::Utf8ToAnsi;

std::string A(const char* utf8) { return Utf8ToAnsi(utf8); }

TEST(AnsiText, RemoveAllIgnoreCase) {
  struct Case {
    const char* text;
    const char* part;
    const char* expected;
  } cases[] = {
      {R"(HKEY_CURRENT_USER\Software\Run)", "HKEY_CURRENT_USER", R"(\Software\Run)"},
      {R"(hkey_current_user\a\HKEY_Current_User)", "HKEY_CURRENT_USER", R"(\a\)"},
      {"no hive", "HKEY_CURRENT_USER", "no hive"},
      {"aaa", "aa", "a"},
      {"", "x", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(RemoveAllIgnoreCase(c.text, c.part), c.expected) << c.text;
}

TEST(AnsiText, CaseFoldsAsciiLettersOnly) {
  EXPECT_TRUE(EqualsIgnoreCase("C:\\Morvalen\\x.EXE", "c:\\morvalen\\X.exe"));
  // 0xC7 0x61 and 0xC7 0x41 are two different double-byte characters.
  EXPECT_FALSE(EqualsIgnoreCase("\xC7\x61", "\xC7\x41"));
  // The second byte of a character never starts a match.
  EXPECT_FALSE(ContainsIgnoreCase("\xC7" "abc", "ABC"));
  EXPECT_TRUE(ContainsIgnoreCase("\xC7\x61" "abc", "ABC"));
  EXPECT_FALSE(EqualsIgnoreCase("abc", "abcd"));
  EXPECT_TRUE(IsBlank(" \t\r\n\x01"));
  EXPECT_FALSE(IsBlank(" x "));
}


TEST(FixFieldTest, FillsAlignsAndCutsByBytes) {
  struct Case {
    const char* name;
    std::string value;
    bool numeric;
    int width;
    std::string expected;
  };
  const Case cases[] = {
      {"number is zero-filled", "125", true, 10, "0000000125"},
      {"long number keeps its last digits", "12345678901", true, 10, "2345678901"},
      {"Hangul name is blank-filled by bytes", A("홍길동"), false, 10, A("홍길동") + "    "},
      {"empty text is all blanks", "", false, 9, "         "},
      {"empty number is all zeros", "", true, 6, "000000"},
      {"letters pass a numeric field", "ABCD", true, 4, "ABCD"},
      {"long text loses its tail", "ABCDEFGHIJKL", false, 10, "ABCDEFGHIJ"},
      {"text cut in a syllable keeps the width", "a" + A("가나다라마"), false, 10, "a" + A("가나다라") + "?"},
      {"number cut in a syllable keeps the width", A("가나다"), true, 5, "?" + A("나다")},
      {"zero width", "125", true, 0, ""},
  };
  for (const Case& c : cases) {
    std::string got = FixField(c.value, c.numeric, c.width);
    EXPECT_EQ(got, c.expected) << c.name;
    EXPECT_EQ(AnsiLen(got), c.width) << c.name;
  }
}

TEST(AnsiTextTest, CutsCountBytesAndStayInsideTheText) {
  const std::string text = "AB" + A("한글") + "CD";  // 8 bytes, 6 characters
  EXPECT_EQ(AnsiLen(text), 8);
  EXPECT_EQ(CharLen(text), 6);
  EXPECT_EQ(AnsiLeft(text, 4), "AB" + A("한"));
  EXPECT_EQ(AnsiRight(text, 4), A("글") + "CD");
  EXPECT_EQ(AnsiMid(text, 3, 4), A("한글"));
  EXPECT_EQ(AnsiMid(text, 7, 10), "CD");    // fewer bytes remain
  EXPECT_EQ(AnsiMid(text, 9, 1), "");       // past the end
  EXPECT_EQ(AnsiMid(text, 0, 3), "");       // positions start at 1
  EXPECT_EQ(AnsiLeft(text, 100), text);
  EXPECT_EQ(AnsiRight(text, -1), "");
}

// Whatever a cut splits, the result is a valid text of the code page with
// exactly the bytes asked for, so nothing undecodable reaches the wire.
TEST(AnsiTextTest, EveryCutIsAValidTextOfItsWidth) {
  const std::string text = "x" + A("가나다") + "1" + A("똠방각하") + "z";
  const int len = AnsiLen(text);
  for (int start = 1; start <= len; ++start) {
    for (int n = 1; start + n - 1 <= len; ++n) {
      std::string cut = AnsiMid(text, start, n);
      ASSERT_EQ(AnsiLen(cut), n) << start << "," << n;
      ASSERT_EQ(Utf8ToAnsi(AnsiToUtf8(cut)), cut) << start << "," << n;
    }
  }
}

// Some syllables of the code page end in a byte that is also an ASCII letter;
// cutting off the lead byte must not leave that letter behind.
TEST(AnsiTextTest, ALoneTrailByteNeverPassesAsALetter) {
  const std::string syllable = A("똠");
  ASSERT_EQ(syllable.size(), 2u);
  ASSERT_LT(static_cast<unsigned char>(syllable[1]), 0x80) << "fixture needs an ASCII-range trail byte";
  EXPECT_EQ(AnsiRight(syllable, 1), "?");
  EXPECT_EQ(FixField("1" + syllable, true, 1), "?");
  EXPECT_EQ(CharLen(syllable + "a"), 2);
}

// Fields of a received frame are made one by one, so a field is read from its
// own bytes: a lone lead byte at the end of one field must not pair with the
// first byte of the next.
TEST(AnsiTextTest, AFieldIsReadFromItsOwnBytes) {
  const std::string lead_cut = FixField("ab", false, 2) + "\xB0";  // a server's cut left half a syllable
  const std::string frame = lead_cut + "T000000001" + A("김선생") + "    ";
  struct Case {
    const char* name;
    int start, n;
    std::string expected;
  };
  const Case cases[] = {
      {"field after a lone lead byte", 4, 10, "T000000001"},
      {"the field with the lone lead byte", 1, 3, "ab?"},
      {"Hangul field behind them", 14, 10, A("김선생") + "    "},
      {"a cut ending inside a syllable", 14, 5, A("김선") + "?"},
  };
  for (const Case& c : cases) EXPECT_EQ(AnsiMid(frame, c.start, c.n), c.expected) << c.name;
}

TEST(AnsiTextTest, AStrayLeadByteInTheInputIsRenderedAsQuestionMark) {
  EXPECT_EQ(AnsiLeft("ab\xB0", 3), "ab?");
  EXPECT_EQ(CharLen("ab\xB0"), 3);
}

}  // namespace
}  // namespace morvalen::common
