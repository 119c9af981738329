/*
 * Checks the Base64 codec against known vectors and malformed input. It also checks the settings
 * wrappers: their round trips, how stored defaults decode, and the error logged on bad input. The
 * wrapper tests share a fixture whose log writer works on a temporary drive with a fake clock.
 */
#include "common/value_encoding.h"

#include <gtest/gtest.h>

#include "common/log_writer.h"
#include "platform/testing/fake_clock.h"
#include "platform/testing/temp_root.h"
#include "platform/text_codec.h"

namespace morvalen::common {
namespace {

TEST(Base64, KnownVectors) {
  struct Case {
    const char* plain;
    const char* encoded;
  } cases[] = {{"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="},
               {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}, {"65000", "NjUwMDA="}};
  for (const Case& c : cases) {
    EXPECT_EQ(EncodeBase64(c.plain), c.encoded);
    EXPECT_EQ(DecodeBase64(c.encoded), c.plain) << c.encoded;
  }
}

TEST(Base64, StrictDecodingRejectsWhatIsNotBase64) {
  // Each text is refused for its own reason: length 3, a '!' outside the alphabet, data after '=',
  // three pads, data after a leading '=', and length 5.
  for (const char* bad : {"Zg=", "Zm9v!", "Zg==Zg==", "Z===", "=Zm9", "Zm9vY"})
    EXPECT_FALSE(DecodeBase64(bad).has_value()) << bad;
  // In lenient mode, "Zm9vY" yields "foo" from its full group and drops the single trailing
  // character.
  EXPECT_EQ(DecodeBase64("Zm9vY", Base64Mode::kLenient), "foo");
  EXPECT_EQ(DecodeBase64("Zm8", Base64Mode::kLenient), "fo");
}

class EncodeStringTest : public ::testing::Test {
 protected:
  platform::testing::TempDrive drive;
  platform::testing::FakeClock clock;
  LogWriter log{drive.files, clock};
};

TEST_F(EncodeStringTest, StoredFormIsBase64OfUtf8AndRoundTrips) {
  const std::string korean = platform::Utf8ToAnsi("업데이트 서버");
  // EncodeString turns the ANSI text back into UTF-8, so its stored form equals the Base64 of the
  // UTF-8 literal.
  EXPECT_EQ(EncodeString(log, korean), EncodeBase64("업데이트 서버"));
  for (const std::string& text : {std::string("192.168.0.10"), std::string("65000"), korean, std::string()})
    EXPECT_EQ(DecodeString(log, EncodeString(log, text)), text);
  // The missing log folder is taken as the sign that nothing was logged during the round trips.
  EXPECT_FALSE(drive.files.DirectoryExists("C:\\Morvalen\\Update\\Log")) << "no error, no log";
}

TEST_F(EncodeStringTest, DefaultsThatAreNotBase64DecodeToNonNumbers) {
  // The stored defaults of the port and the time-out must not read as numbers.
  for (const char* stored : {"64211", "3000"}) {
    std::string decoded = DecodeString(log, stored);
    // This passes unless the decoded text is non-empty and made only of digits.
    EXPECT_EQ(decoded.find_first_not_of("0123456789") == std::string::npos && !decoded.empty(), false)
        << stored << " decoded to " << decoded;
  }
}

TEST_F(EncodeStringTest, UndecodableTextIsReturnedUnchangedAndLogged) {
  // Level-5 logging is switched on before the call, so the error line reaches the file read below.
  log.LogWriteFlag = 5;
  log.SetLogStyle();
  EXPECT_EQ(DecodeString(log, "not base64!"), "not base64!");
  auto text = drive.files.ReadFile(log.LogFile());
  ASSERT_TRUE(text.has_value());
  EXPECT_NE(text->find("pDefine.DecodeString"), std::string::npos);
  EXPECT_NE(text->find("[ E1 ]"), std::string::npos);
  EXPECT_NE(text->find("[ Exception Error - invalid_argument, 'not base64!' is not a valid Base64 text ]"),
            std::string::npos)
      << *text;
}

}  // namespace
}  // namespace morvalen::common
