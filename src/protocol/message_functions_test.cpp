/*
 * Tests the message helpers against their documented rules. It covers FillData padding and its
 * refusal to cut, CreateResultCode building codes from the second and fourth characters of the
 * type with a hex outcome, and logging of a short type. It also checks that MessageLogWrite passes
 * the line through unchanged. Compile-time checks prove that a message and a LogResult cannot be
 * swapped in either LogPort operation, and that a string does not convert to LogResult.
 * DisplayMessage cases show that each CR LF pair, and only a pair, becomes one blank.
 */
#include "protocol/message_functions.h"

#include <gtest/gtest.h>

#include <type_traits>

#include "protocol/testing/recording_log.h"

namespace morvalen::protocol {
namespace {

TEST(FillDataTest, PadsOrKeeps) {
  struct Case {
    int width;
    const char* value;
    char pad;
    const char* align;
    const char* result;
  } cases[] = {
      {5, "3", ' ', "L", "    3"},
      {5, "3", '0', "R", "30000"},
      {5, "3", ' ', "l", "3    "},  // only "L" pads on the left
      {5, "", ' ', "L", "     "},
      {5, "12345", ' ', "L", "12345"},
      {5, "123456", ' ', "L", "123456"},  // nothing is cut
      {0, "ab", ' ', "L", "ab"},
      {-1, "ab", ' ', "R", "ab"},
  };
  testing::RecordingLog log;
  for (const Case& c : cases) {
    // Starting from "stale" proves that FillData overwrites Result rather than appending to it.
    std::string result = "stale";
    FillData(log, c.width, c.value, c.pad, result, c.align);
    EXPECT_EQ(result, c.result) << c.width << " '" << c.value << "' " << c.align;
  }
}

TEST(CreateResultCodeTest, OriginSideTypeCharactersAndHexOutcome) {
  struct Case {
    const char* kind;
    const char* msg_type;
    int outcome;
    const char* code;
  } cases[] = {
      {"C", "R102", 1, "CW121"}, {"C", "R301", 10, "CW31A"}, {"C", "R301", 15, "CW31F"},
      {"C", "R104", 0, "CW140"}, {"S", "A202", 5, "SW225"},  {"C", "R204", 16, "CW2410"},
  };
  testing::RecordingLog log;
  for (const Case& c : cases) {
    std::string code;
    EXPECT_TRUE(CreateResultCode(log, 0, c.kind, "W", c.msg_type, c.outcome, code));
    EXPECT_EQ(code, c.code);
  }
  // Successful calls write no log line at all.
  EXPECT_TRUE(log.lines.empty());
}

TEST(CreateResultCodeTest, ShortMessageTypeIsLoggedAndFails) {
  testing::RecordingLog log;
  std::string code = "kept";
  // "R10" has only three characters, so reading index 3 must not happen; the call fails before
  // Code is touched.
  EXPECT_FALSE(CreateResultCode(log, 3, "C", "W", "R10", 1, code));
  EXPECT_EQ(code, "kept");
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.lines[0].handle, 3);
  EXPECT_EQ(log.lines[0].type, "E1");
  EXPECT_EQ(log.lines[0].func, "pMessage.CreateResultCode");
  EXPECT_EQ(log.lines[0].result, "-1");
  EXPECT_FALSE(log.lines[0].displayed) << "written to the log file directly";
}

TEST(MessageLogWriteTest, PassesTheLineUnchangedToTheWindow) {
  testing::RecordingLog log;
  EXPECT_TRUE(MessageLogWrite(log, 1, "L2", "dSocket.IdThreadComponentRun", kLogOk, "Recv(206): x", true));
  ASSERT_EQ(log.lines.size(), 1u);
  const testing::LoggedLine& line = log.lines[0];
  EXPECT_TRUE(line.displayed);
  EXPECT_EQ(line.handle, 1);
  EXPECT_EQ(line.type, "L2");
  EXPECT_EQ(line.func, "dSocket.IdThreadComponentRun");
  EXPECT_EQ(line.result, "1");
  EXPECT_EQ(line.msg, "Recv(206): x");
}

}  // namespace
}  // namespace morvalen::protocol

namespace morvalen::protocol {
namespace {

// A message and a result code in each other's place must not compile: both
// operations take them, in opposite orders.
static_assert(!std::is_invocable_v<decltype(&LogPort::LogFileWrite), LogPort&, std::int64_t, std::string_view,
                                   std::string_view, LogResult, std::string_view>);
// Both asserts fail to compile if an overload or a conversion ever lets the swapped order through.
static_assert(!std::is_invocable_v<decltype(&LogPort::LogWriteDisplay), LogPort&, std::int64_t, std::string_view,
                                   std::string_view, std::string_view, LogResult, bool>);
// The explicit constructor blocks implicit conversion from a string, which makes the swap a
// compile error.
static_assert(!std::is_convertible_v<const char*, LogResult>);

// Two pairs in a row give two blanks, a trailing pair gives a trailing blank, and a lone CR or LF
// stays.
TEST(DisplayMessageTest, EveryLineBreakBecomesOneBlank) {
  const struct {
    const char* message;
    const char* shown;
  } cases[] = {
      {"Socket Error # 10061\r\nConnection refused.", "Socket Error # 10061 Connection refused."},
      {"a\r\n\r\nb", "a  b"},
      {"lone\rCR and lone\nLF stay", "lone\rCR and lone\nLF stay"},
      {"ends\r\n", "ends "},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(DisplayMessage(c.message), c.shown) << c.message;
}

}  // namespace
}  // namespace morvalen::protocol
