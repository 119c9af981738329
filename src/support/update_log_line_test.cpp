/*
 * Tests ReadUpdateLogLine and ReadContinuation against lines that the real log writer produces at
 * each level, so the reader is held to the writer's layout rather than to hand-made samples.
 * Written runs the writer on a temporary drive with a fake clock and returns its entry lines; the
 * tests compare the fields read back with the values passed in. A table of hand-made lines covers
 * start headers, blank lines, cut or foreign lines, and the layout without brackets.
 */
#include "support/update_log_line.h"

#include <gtest/gtest.h>

#include "common/log_writer.h"
#include "platform/testing/fake_clock.h"
#include "platform/testing/temp_root.h"

namespace morvalen::support {
namespace {

using Kind = UpdateLogLine::Kind;

// The lines the real log writer writes at `level` for the given calls, header and blank lines left out.
std::vector<std::string> Written(int level, const std::vector<std::array<std::string, 4>>& calls) {
  platform::testing::TempDrive drive;
  platform::testing::FakeClock clock;  // 14:03:05.123
  common::LogWriter log(drive.files, clock);
  log.FormInfo.FNAME = "Tollex";
  log.FormInfo.FVERSION = "24.7.25.42";
  log.LogWriteFlag = level;
  log.SetLogStyle();
  // Each array holds type, function, message and result, the order in which LogFileWrite takes
  // them after the handle 132.
  for (const auto& [type, function, message, result] : calls) log.LogFileWrite(132, type, function, message, result);
  // A missing file reads as empty text, so the test fails on the line count instead of throwing.
  std::string text = drive.files.ReadFile(log.LogFile()).value_or("");
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < text.size();) {
    // Lines are split at each CRLF, the writer's line end; at then steps past its two bytes.
    std::size_t end = text.find("\r\n", at);
    std::string line = text.substr(at, end - at);
    // Blank lines and lines starting "## " (the start headers) are dropped, so only entries and
    // their continuations remain.
    if (!line.empty() && !line.starts_with("## ")) lines.push_back(line);
    at = end + 2;
  }
  return lines;
}

TEST(UpdateLogLine, ReadsBackWhatTheWriterWritesAtEveryLevel) {
  // The brackets and "##" inside the message check that the reader takes the message up to the
  // last closing bracket and does not split at the first delimiter-like text.
  const std::string message = "Exception Error - EIdSocketError, text with ] [ ## ] [ inside";
  for (int level = 1; level <= 5; ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    std::vector<std::string> lines = Written(level, {{"E1", "dSocket.IdTCPClientConnectAndMore", message, "-900"}});
    ASSERT_EQ(lines.size(), 1u);
    UpdateLogLine read = ReadUpdateLogLine(lines[0]);
    ASSERT_EQ(read.kind, Kind::kEntry) << lines[0];
    // 14:03:05.123 is (14·60+3)·60+5 = 50585 s, so 50585123 ms.
    EXPECT_EQ(read.time_ms, ((14 * 60 + 3) * 60 + 5) * 1000 + 123);
    EXPECT_EQ(read.type, "E1");
    EXPECT_EQ(read.result, "-900");
    EXPECT_EQ(read.message, message);
    EXPECT_TRUE(read.message_closed);
    // The 33-character name comes back as its first 30 characters, and only from level 4 up.
    EXPECT_EQ(read.function, level >= 4 ? "dSocket.IdTCPClientConnectAndM" : "") << "cut to 30 by the writer";
    EXPECT_EQ(read.version, level == 5 ? "24.7.25.42" : "");
  }
}

TEST(UpdateLogLine, MessageWithALineBreakStaysOnItsLineAndOlderLogsGoOnUntilTheClosingBracket) {
  std::vector<std::string> lines =
      Written(5, {{"E1", "dSocket.IdTCPClientConnect", "Socket Error # 10061\r\nConnection refused.", "-1"}});
  ASSERT_EQ(lines.size(), 1u) << "the writer names the line break";
  UpdateLogLine read = ReadUpdateLogLine(lines[0]);
  EXPECT_EQ(read.kind, Kind::kEntry);
  // The writer spells the CR LF out as "<CR><LF>", which keeps the entry on one line.
  EXPECT_EQ(read.message, "Socket Error # 10061<CR><LF>Connection refused.");
  EXPECT_TRUE(read.message_closed);

  // Earlier writers put the line break into the file as it was.
  const std::string older = common::UnescapeControlBytes(lines[0]);
  const std::size_t cut = older.find("\r\n");
  ASSERT_NE(cut, std::string::npos);
  UpdateLogLine first = ReadUpdateLogLine(older.substr(0, cut));
  EXPECT_EQ(first.kind, Kind::kEntry);
  EXPECT_EQ(first.message, "Socket Error # 10061");
  // The first part reads as an entry whose message is still open, because its closing bracket lies
  // on the next line.
  EXPECT_FALSE(first.message_closed);
  const std::string second = older.substr(cut + 2);
  // The second part is not an entry by itself; only ReadContinuation gives its text and finds the
  // closing bracket.
  EXPECT_EQ(ReadUpdateLogLine(second).kind, Kind::kOther);
  MessageContinuation rest = ReadContinuation(second);
  EXPECT_EQ(rest.text, "Connection refused.");
  EXPECT_TRUE(rest.closed);
}

TEST(UpdateLogLine, TellsHeadersBlankLinesAndWhatItCannotRead) {
  struct Case {
    std::string line;
    Kind kind;
  } cases[] = {
      {"## Tollex Start " + std::string(104, '='), Kind::kStartHeader},
      {"## Tollink Start ====", Kind::kStartHeader},
      {"", Kind::kBlank},
      {"   \r", Kind::kBlank},
      {"## Start ====", Kind::kOther},
      {"[ 1.0.0.1 ] [ 03:42:0", Kind::kOther},                               // cut by a crash
      {"[ 1.0.0.1 ] [ 25:00:00.000 ] [ 0          ] [ L1 ] [ 1     ] [ ## ] [ m ] ", Kind::kOther},  // no time
      {"[ 03:42:00.000 ] [ XY ] [ 1     ] [ ## ] [ m ] ", Kind::kOther},     // no log type
      {"[ 03:42:00.000 ] [ L1 ] [ 1     ] [ m ] ", Kind::kOther},            // no delimiter
      {"[ Send 12:00:00 ] 0450050000011234", Kind::kOther},                   // the card terminal's log
      {std::string("\x00\xff\x02junk", 7), Kind::kOther},
      // Written before the layout was set: time, type, then result and message run together.
      {"03:42:00.000E1-1Exception Error - EAccessViolation", Kind::kEntry},
  };
  for (const Case& c : cases) {
    UpdateLogLine read = ReadUpdateLogLine(c.line);
    EXPECT_EQ(read.kind, c.kind) << c.line;
  }
  // The program name is the word between "## " and " Start".
  EXPECT_EQ(ReadUpdateLogLine("## Tollink Start ====").program, "Tollink");
  UpdateLogLine bare = ReadUpdateLogLine("03:42:00.000E1-1Exception Error - EAccessViolation");
  EXPECT_EQ(bare.type, "E1");
  // Without brackets the type is the two characters after the time, and the result stays joined to
  // the message.
  EXPECT_EQ(bare.message, "-1Exception Error - EAccessViolation");
}

}  // namespace
}  // namespace morvalen::support
