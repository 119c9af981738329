/*
 * Tests the login body's layout before and after the issuer code and store number are saved. Also
 * tests that a login answer's fields are read at their fixed positions. The answers vary in
 * whether the store name is ASCII or Hangul and whether stray bytes follow the frame.
 */
#include "approval/login_telegram.h"

#include <gtest/gtest.h>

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

// Converts a UTF-8 literal to the terminal's ANSI bytes, so a Hangul character takes more bytes
// than it counts as characters.
std::string A(const char* utf8) { return platform::Utf8ToAnsi(utf8); }

TEST(LoginTelegramTest, BodyLaysOutTheFieldsInTwoHundredBytes) {
  platform::testing::TempDrive drive;
  platform::testing::FakeClock clock;  // 2026-12-16 14:03:05
  ASSERT_TRUE(drive.files.CreateDirectories("C:\\Morvalen"));
  // Built before any settings exist: the empty issuer code and store number come out as the zero
  // fills "0000" and "000000" seen in `first`.
  const std::string first = BuildLoginBody(drive.files, clock, "1234567890", "246810");
  ASSERT_TRUE(PutIniValue(drive.files, "TessarinInfo", "vardo_Issue_code", "SPED", kSettingsFile));
  ASSERT_TRUE(PutIniValue(drive.files, "ComInfo", "Number", "000123456789", kSettingsFile));
  const std::string later = BuildLoginBody(drive.files, clock, "1234567890", "246810");
  EXPECT_EQ(AnsiLen(later), kLoginBodyWidth);
  EXPECT_EQ(first.substr(0, 36), "0100000020261216140305000000140305" "30");
  // The 12-byte trace "140305456789" is the time "140305" followed by the last six bytes of
  // "000123456789".
  EXPECT_EQ(later.substr(0, 36), "0100SPED20261216140305140305456789" "30");
  EXPECT_EQ(later.substr(36, 15), "1234567890     ");
  EXPECT_EQ(later.substr(51), FixField("246810", false, 149));
  // With an all-ASCII 200-byte body, the frame's four-byte length field reads "0200".
  EXPECT_EQ(BuildPlainFrame(later).substr(0, 4), "0200");
}

// An answer as the server sends it: its length field counts characters.
std::string Answer(const std::string& code, const std::string& name) {
  // The header is 34 + 2 (code) + 15 + 3 = 54 bytes; behind the 4-byte length field, the store
  // block starts at 0-based 58, which is 1-based 59.
  std::string header = "0100SPED20261216140305140305456789" + code + FixField("1234567890", false, 15) + "   ";
  // Store block layout: name 60, number 12, 20 blanks, telephone 13, address 150, matching the
  // offsets the reader uses.
  std::string store = FixField(name, false, 60) + "000123456789" + std::string(20, ' ') + "02-555-0100  " +
                      FixField(A("서울 중구"), false, 150);
  return BuildPlainFrame(header + store);
}

TEST(LoginTelegramTest, TheStoreBlockIsReadAtItsPlaceWhateverTheLengthField) {
  struct Case {
    const char* name;
    std::string frame;
  };
  const Case cases[] = {
      {"ASCII store name", Answer("00", "MORVALEN CLINIC")},
      {"Hangul store name: the length field counts fewer than the bytes", Answer("00", A("바르도 언어치료센터"))},
      {"frame with stray bytes behind it", Answer("00", A("바르도")) + "XYZ"},
  };
  for (const Case& c : cases) {
    LoginResponse r = ReadLoginResponse(c.frame);
    EXPECT_EQ(r.RespCode, "00") << c.name;
    // The expected name is the frame's own 60 bytes at 0-based 58, so the test holds for a name in
    // any encoding.
    EXPECT_EQ(r.Name, c.frame.substr(58, 60)) << c.name;
    EXPECT_EQ(r.Number, "000123456789") << c.name;
    EXPECT_EQ(r.Telephone, "02-555-0100  ") << c.name;
    EXPECT_EQ(r.Address, FixField(A("서울 중구"), false, 150)) << c.name;
  }
  // A refusal code is read at the same position even when the name is empty.
  EXPECT_EQ(ReadLoginResponse(Answer("16", "")).RespCode, "16");
  // An empty text must give empty fields rather than fail.
  EXPECT_EQ(ReadLoginResponse("").Name, "");
}

}  // namespace
}  // namespace morvalen::approval
