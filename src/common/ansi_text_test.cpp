#include "common/ansi_text.h"

#include <gtest/gtest.h>

namespace morvalen::common {
namespace {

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

}  // namespace
}  // namespace morvalen::common
