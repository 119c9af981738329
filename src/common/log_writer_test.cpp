/*
 * Tests LogWriter against a temporary drive and a fake clock: the byte layout of lines at each
 * level, control-byte escaping, wire-frame text, echoed server text, the log-type table,
 * retention, rotation and concurrent writers. The LogWriterTest fixture gives each test a fresh
 * drive and a writer bound to it and the clock. Configure sets the level and the retention class
 * before calling SetLogStyle, so the layout is built for that level. Every expected file therefore
 * starts with kHeader, which is written on the first line of a run.
 */
#include "common/log_writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "platform/testing/fake_clock.h"
#include "platform/testing/full_disk_files.h"
#include "platform/testing/temp_root.h"

namespace morvalen::common {
namespace {

using namespace std::chrono_literals;

constexpr const char* kLogFile = "C:\\Morvalen\\Update\\Log\\Tollex\\Tollex_20261216.log";
// The start header as it reaches the file: two empty lines first, so that a run's lines stand
// apart from the run before it in the same daily file.
const std::string kHeader = "\r\n\r\n## Tollex Start " + std::string(104, '=') + "\r\n";

class LogWriterTest : public ::testing::Test {
 protected:
  LogWriterTest() {
    log.FormInfo.FNAME = "Tollex";
    log.FormInfo.FVERSION = "24.7.25.42";
  }
  // The flags must be set before SetLogStyle, because the style is built from the level then in
  // force. Retention 0 deletes nothing (see the retention test), so by default the file holds only
  // this run's lines.
  void Configure(int level, int retention = 0) {
    log.LogWriteFlag = level;
    log.LogDeleteFlag = retention;
    log.SetLogStyle();
  }
  // A missing file reads as "<missing>" rather than "", so a file that was never written fails a
  // comparison visibly instead of matching an empty expectation.
  std::string Contents(const char* path = kLogFile) { return drive.files.ReadFile(path).value_or("<missing>"); }

  platform::testing::TempDrive drive;
  platform::testing::FakeClock clock;
  LogWriter log{drive.files, clock};
};

TEST_F(LogWriterTest, LevelFiveLineMatchesTheLayoutByteForByte) {
  Configure(5);
  // Level 5 shows every field at its fixed width: handle 132 is padded to 10 characters, and the
  // function name and result code are padded to their widths. The message itself is never padded
  // or cut.
  EXPECT_EQ(log.LogFileWrite(132, "L5", "pDefine.RegisterOcx", "RegisterOcx(DllRegisterServer), C:\\Morvalen\\x.ocx", "1"), 1);
  EXPECT_EQ(Contents(), kHeader +
                            "[ 24.7.25.42 ] [ 14:03:05.123 ] [ 132        ] [ L5 ] [ pDefine.RegisterOcx            ] "
                            "[ 1     ] [ ## ] [ RegisterOcx(DllRegisterServer), C:\\Morvalen\\x.ocx ] \r\n");
}

// A text from the server (a path, a telegram) may hold any byte: none of
// them splits a line or reaches the file raw.
TEST_F(LogWriterTest, ControlBytesAreWrittenByName) {
  Configure(1);
  // Level 1 drops the version, handle and function name. Each control byte becomes its name, so CR
  // LF cannot break the line and ESC cannot reach a terminal.
  EXPECT_EQ(log.LogFileWrite(0, "E1", "uClient.ReadFileProcess", "Path = C:\\x\r\ny.txt\x1b[2J\x7f", "-1"), 1);
  EXPECT_EQ(log.LogFileWrite(1, "L1", "dSocket.IdThreadComponentRun", "Name = \x02" "A102\x03", "1"), 1);
  EXPECT_EQ(Contents(), kHeader + "[ 14:03:05.123 ] [ E1 ] [ -1    ] [ ## ] [ Path = C:\\x<CR><LF>y.txt<ESC>[2J<DEL> ] \r\n" +
                            "[ 14:03:05.123 ] [ L1 ] [ 1     ] [ ## ] [ Name = <STX>A102<ETX> ] \r\n");
  // Only bytes below 32 and 127 are named; high bytes such as a CP949 character pass through
  // unchanged.
  EXPECT_EQ(EscapeControlBytes(std::string("\0\t\x1f \xb0\xa1", 6)), "<NUL><HT><US> \xb0\xa1") << "CP949 bytes stay";
  // Readers of the log take the names back to the bytes; other text in brackets stays.
  const std::string bytes = "\x02R104 <x> <CR \r\n\x7f<STX";
  // Unescaping the escaped text gives back every byte, even where the input already held a text
  // that looks like a partial name ("<CR ", "<STX").
  EXPECT_EQ(UnescapeControlBytes(EscapeControlBytes(bytes)), bytes);
  // Only exact control names turn back into bytes; "<3>" and "<LFX>" stay as text.
  EXPECT_EQ(UnescapeControlBytes("<ETX><3> <LFX>"), "\x03<3> <LFX>");
}

// A line of the wire keeps the STX and ETX that open and close it, as the
// log always held them; what else it holds is named, so it stays one line.
TEST_F(LogWriterTest, FrameLinesKeepTheirOwnStxAndEtxRaw) {
  // A raw STX is kept only as the first byte of the frame, and a raw ETX only as its last. Any
  // other STX or ETX is named, so "ServerFull" followed by two ETX keeps only the final one raw.
  struct Case {
    const char* why;
    std::string frame, written;
  } cases[] = {
      {"a whole frame", "\x02" "A102  1\x03", "\x02" "A102  1\x03"},
      {"bytes inside are named", std::string("\x02" "A1\r\n\0\x02\x03\x1f\x7f" "2\x03", 12),
       "\x02" "A1<CR><LF><NUL><STX><ETX><US><DEL>2\x03"},
      {"a line cut short keeps its STX", "\x02" "A1", "\x02" "A1"},
      {"no STX: nothing is a frame mark but the last ETX", "ServerFull\x03\x03", "ServerFull<ETX>\x03"},
      {"a lone STX", "\x02", "\x02"},
      {"empty", "", ""},
  };
  Configure(1);
  for (const Case& c : cases) {
    EXPECT_EQ(FrameLogText({"Recv(012): ", c.frame}), "Recv(012): " + c.written) << c.why;
  }
  // The prefix is escaped as plain text; only the frame's own first and last bytes are exempt.
  EXPECT_EQ(FrameLogText({"Send\r(1): ", "\x02x\x03"}), "Send<CR>(1): \x02x\x03") << "the prefix is text";
  ASSERT_EQ(log.LogFileWrite(1, "L1", "f", FrameMessage{"Recv(006): ", "\x02" "A102\x03"}, "1"), 1);
  EXPECT_EQ(Contents(), kHeader + "[ 14:03:05.123 ] [ L1 ] [ 1     ] [ ## ] [ Recv(006): \x02" "A102\x03 ] \r\n");
}

// Server text repeated in an error line: cut, its stray bytes shown, whole
// Korean characters kept.
TEST(EchoedServerTextTest, CutsAndShowsBytesThatAreNoCharacter) {
  const std::string hangul = "\xb0\xa1";  // one character, two bytes
  // The limit is 300 bytes. A 1000-byte line keeps 300 bytes and reports its length with a
  // thousands separator. When 299 bytes are followed by a two-byte character, that character would
  // cross the limit, so the cut falls at 299 and the report says 301 bytes.
  struct Case {
    const char* why;
    std::string text, echoed;
  } cases[] = {
      {"a path stays", "C:\\Morvalen\\" + hangul + ".txt", "C:\\Morvalen\\" + hangul + ".txt"},
      {"stray bytes", "a\x80\xff" "b", "a<x80><xFF>b"},
      {"a lead byte without its trail", "x\xb0", "x<xB0>"},
      {"a lead byte before a byte that is no trail", "\xb0 ]", "<xB0> ]"},
      {"control bytes stay for the writer", "a\r\n", "a\r\n"},
      {"a long size line", std::string(1000, '9'), std::string(kEchoedTextLimit, '9') + "...(1,000 bytes)"},
      {"no character split at the cut", std::string(kEchoedTextLimit - 1, 'a') + hangul,
       std::string(kEchoedTextLimit - 1, 'a') + "...(301 bytes)"},
  };
  for (const Case& c : cases) EXPECT_EQ(EchoedServerText(c.text), c.echoed) << c.why;
}

// Fields are added by level: handle from 3 and function name from 4 in these lines, with the
// version only at 5. The function name is cut to 30 characters and "-1xxxxx" to "-1xxx". Level 0
// writes nothing.
TEST_F(LogWriterTest, LevelDecidesWhichFieldsAppear) {
  struct Case {
    int level;
    const char* expected;  // the line written for an "L1" call, or "" when none
  } cases[] = {
      {5, "[ 1.2.3.4 ] [ 14:03:05.123 ] [ 0          ] [ L1 ] [ pDefine.SysCreateDesktopShortc ] [ -1xxx ] [ ## ] [ m ] "},
      {4, "[ 14:03:05.123 ] [ 0          ] [ L1 ] [ pDefine.SysCreateDesktopShortc ] [ -1xxx ] [ ## ] [ m ] "},
      {3, "[ 14:03:05.123 ] [ 0          ] [ L1 ] [ -1xxx ] [ ## ] [ m ] "},
      {1, "[ 14:03:05.123 ] [ L1 ] [ -1xxx ] [ ## ] [ m ] "},
      {0, ""},
  };
  for (const Case& c : cases) {
    // A fresh drive for each case, so each file starts with its own header and a level-0 case can
    // show that no folder was created.
    platform::testing::TempDrive fresh;
    LogWriter writer(fresh.files, clock);
    writer.FormInfo.FNAME = "Tollex";
    writer.FormInfo.FVERSION = "1.2.3.4";
    writer.LogWriteFlag = c.level;
    writer.SetLogStyle();
    int written = writer.LogFileWrite(0, "L1", "pDefine.SysCreateDesktopShortcut", "m", "-1xxxxx");
    EXPECT_EQ(written, *c.expected ? 1 : 0) << "level " << c.level;
    auto text = fresh.files.ReadFile(kLogFile);
    if (*c.expected) {
      EXPECT_EQ(text, kHeader + c.expected + "\r\n") << "level " << c.level;
    } else {
      EXPECT_FALSE(fresh.files.DirectoryExists("C:\\Morvalen\\Update\\Log")) << "level 0 creates nothing";
    }
  }
}

// The type is checked against the level: "L" or "E" followed by a digit is written from that
// digit's level ("L0" and "Lx" from 1), RS from 1, OT from 4 and IN from 5. Lowercase, unknown,
// too-short or too-long types are never written.
TEST_F(LogWriterTest, LogTypeTable) {
  struct Case {
    const char* type;
    int lowest_level_written;  // 0 = never
  } cases[] = {{"L1", 1}, {"L3", 3}, {"E2", 2}, {"E5", 5}, {"Lx", 1}, {"RS", 1}, {"OT", 4},
               {"IN", 5}, {"l1", 0}, {"XX", 0}, {"", 0},  {"L", 0},  {"L12", 0}, {"L0", 1}};
  for (const Case& c : cases) {
    for (int level = 0; level <= 6; ++level) {
      // Level 0 writes no type at all, whatever the table says.
      bool expected = c.lowest_level_written != 0 && level >= c.lowest_level_written && level > 0;
      EXPECT_EQ(log.CheckLogLevel(c.type, level), expected) << c.type << " at level " << level;
    }
  }
}

// LogWriteParams joins the pairs as "name[ value ], " and the message ends with a space, which is
// why two spaces come before the closing bracket.
TEST_F(LogWriterTest, MessageIsNeverCutAndParamsFollowTheirLayout) {
  Configure(5);
  const std::string names[] = {"Result", "IniRoot"};
  const std::string values[] = {"0", "x.ini"};
  log.LogWriteParams(7, "IN", "pDefine.IniRead", "-1", names, values);
  log.LogFileWrite(7, "E1", "f", "two\r\nlines", "-1");
  std::string text = Contents();
  EXPECT_NE(text.find("[ ## ] [ Result[ 0 ], IniRoot[ x.ini ]  ] \r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("[ ## ] [ two<CR><LF>lines ] \r\n"), std::string::npos) << text << "one entry, one line";
}

// Before SetLogStyle the style is empty, so the fields are joined with no brackets, padding or
// delimiter. The header is still written.
TEST_F(LogWriterTest, LinesBeforeTheStyleIsSetHaveNoLayout) {
  log.LogWriteFlag = 5;
  log.LogFileWrite(1, "E1", "pDefine.IniRead", "failed", "-1");
  EXPECT_EQ(Contents(), kHeader + "14:03:05.123E1-1failed\r\n");
}

// After the clock moves past midnight the second line still goes to the file chosen at the first
// line, and no file is made for the new day.
TEST_F(LogWriterTest, FileIsFixedAtTheFirstLineOfTheRun) {
  Configure(1);
  log.LogFileWrite(0, "L1", "f", "before midnight", "1");
  clock.Set({2026, 12, 17, 0, 0, 1, 0});
  log.LogFileWrite(0, "L1", "f", "after midnight", "1");
  EXPECT_NE(Contents().find("after midnight"), std::string::npos);
  EXPECT_FALSE(drive.files.FileExists("C:\\Morvalen\\Update\\Log\\Tollex\\Tollex_20261217.log"));
}

// A second writer on the same drive appends to the same daily file, opening its lines with its own
// header after the first writer's lines.
TEST_F(LogWriterTest, LauncherAppendsToTheSameDailyFileUnderItsOwnHeader) {
  Configure(1);
  log.LogFileWrite(0, "L1", "f", "from Tollex", "1");
  LogWriter launcher(drive.files, clock);
  launcher.FormInfo.FNAME = "Tollink";
  launcher.LogWriteFlag = 1;
  launcher.SetLogStyle();
  launcher.LogFileWrite(0, "L1", "f", "from Tollink", "1");
  std::string text = Contents();
  EXPECT_LT(text.find("from Tollex"), text.find("## Tollink Start ="));
  EXPECT_LT(text.find("## Tollink Start ="), text.find("from Tollink"));
}

// Each file is aged through its last write time. Under flag 1, a file aged 7 days is deleted while
// one an hour younger is kept; flag 2 also keeps 7 days; flag 3 keeps 30 days; flag 4 deletes
// every .log file; flags 0 and 5 delete none. The .txt file is never touched.
TEST_F(LogWriterTest, RetentionDeletesByAgeBeforeTheHeader) {
  struct Case {
    int flag;
    std::vector<std::string> kept;
  } cases[] = {
      {0, {"a.log", "b.log", "c.log", "d.log", "keep.txt"}},
      {1, {"a.log", "keep.txt"}},
      {2, {"a.log", "b.log", "keep.txt"}},
      {3, {"a.log", "b.log", "c.log", "keep.txt"}},
      {4, {"keep.txt"}},
      {5, {"a.log", "b.log", "c.log", "d.log", "keep.txt"}},
  };
  const std::string folder = "C:\\Morvalen\\Update\\Log\\Tollex\\";
  for (const Case& c : cases) {
    platform::testing::TempDrive fresh;
    fresh.files.CreateDirectories(folder);
    struct Old {
      const char* name;
      std::chrono::hours age;
    } files[] = {{"a.log", 24h * 6 + 23h}, {"b.log", 24h * 7}, {"c.log", 24h * 30}, {"d.log", 24h * 90},
                 {"keep.txt", 24h * 400}};
    for (const Old& f : files) {
      fresh.files.WriteFile(folder + f.name, "old");
      fresh.files.SetLastWriteTime(folder + f.name, clock.Now() - f.age);
    }
    LogWriter writer(fresh.files, clock);
    writer.FormInfo.FNAME = "Tollex";
    writer.LogWriteFlag = 1;
    writer.LogDeleteFlag = c.flag;
    writer.SetLogStyle();
    writer.LogFileWrite(0, "L1", "f", "first", "1");
    std::vector<std::string> kept;
    for (const auto& entry : fresh.files.ListDirectory(folder, "*"))
      if (entry.name != "Tollex_20261216.log") kept.push_back(entry.name);
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, c.kept) << "flag " << c.flag;
    std::string text = fresh.files.ReadFile(folder + "Tollex_20261216.log").value_or("");
    // Five files were planted, so whatever is missing from the kept list was deleted.
    size_t deleted = 5 - c.kept.size();
    if (deleted > 0) {
      std::string rs = "[ RS ] [ 1     ] [ ## ] [ Delete Count: " + std::to_string(deleted) +
                       ", Delete Path: " + folder + " ] \r\n" + kHeader;
      // The RS line counting the deletions is written before the header, so it is the file's first
      // line.
      EXPECT_TRUE(text.starts_with("[ 14:03:05.123 ] " + rs)) << text;
    } else {
      EXPECT_TRUE(text.starts_with(kHeader)) << "flag " << c.flag << ": " << text;
    }
  }
}

// Flag 4 also deletes the day's file from an earlier run, before the new header is written.
TEST_F(LogWriterTest, DeleteFlagFourAlsoRemovesTodaysEarlierFile) {
  Configure(1, 4);
  drive.files.CreateDirectories("C:\\Morvalen\\Update\\Log\\Tollex");
  drive.files.WriteFile(kLogFile, "earlier run\r\n");
  log.LogFileWrite(0, "L1", "f", "new run", "1");
  std::string text = Contents();
  EXPECT_EQ(text.find("earlier run"), std::string::npos);
  EXPECT_NE(text.find("Delete Count: 1,"), std::string::npos);
}

TEST_F(LogWriterTest, FileOfExactlyTheLimitIsAppendedTo) {
  Configure(1);
  log.LogFileWrite(0, "L1", "f", "start", "1");
  // A sparse resize makes the file exactly the limit without writing 3000 MiB. The file is removed
  // at the end so it does not stay on the host.
  std::filesystem::resize_file(drive.files.HostPath(kLogFile), kLogRotateSize);  // sparse
  log.LogFileWrite(0, "L1", "f", "at the limit", "1");
  EXPECT_EQ(drive.files.ListDirectory("C:\\Morvalen\\Update\\Log\\Tollex", "*").size(), 1u);
  EXPECT_GT(*drive.files.FileSize(kLogFile), kLogRotateSize);
  std::filesystem::remove(drive.files.HostPath(kLogFile));
}

TEST_F(LogWriterTest, OneByteMoreRotatesToATimeStampedBackup) {
  const std::string start_line = "[ 14:03:05.123 ] [ L1 ] [ 1     ] [ ## ] [ start ] \r\n";
  // The limit is one byte under the header plus the first line, so the second write finds the file
  // one byte too large and rotates it.
  LogWriter small(drive.files, clock, kHeader.size() + start_line.size() - 1);
  small.FormInfo.FNAME = "Tollex";
  small.SetLogStyle();
  small.LogFileWrite(0, "L1", "f", "start", "1");
  small.LogFileWrite(0, "L1", "f", "past the limit", "1");
  // The backup takes the base name, "_" and a time stamp from the clock. The new file holds no
  // header, because the header is written only once per run.
  EXPECT_EQ(Contents("C:\\Morvalen\\Update\\Log\\Tollex\\Tollex_20261216_261216140305.log"), kHeader + start_line);
  EXPECT_EQ(Contents(), "[ 14:03:05.123 ] [ L1 ] [ 1     ] [ ## ] [ past the limit ] \r\n");
}

// Every byte of every .log file in the log folder, file after file.
std::string AllLogBytes(platform::FileSystem& files) {
  std::string all;
  for (const auto& entry : files.ListDirectory("C:\\Morvalen\\Update\\Log\\Tollex\\", "*.log"))
    all += files.ReadFile("C:\\Morvalen\\Update\\Log\\Tollex\\" + entry.name).value_or("");
  return all;
}

// After rotation through FullDiskFiles, the earlier lines are expected intact in the time-stamped
// backup.
TEST_F(LogWriterTest, RotationOnAFullDiskKeepsTheEarlierLines) {
  const std::string earlier = "earlier line one\r\nearlier line two\r\n";
  drive.files.CreateDirectories("C:\\Morvalen\\Update\\Log\\Tollex");
  drive.files.WriteFile(kLogFile, earlier);
  platform::testing::FullDiskFiles full(drive.files, 0);
  LogWriter small(full, clock, 10);
  small.FormInfo.FNAME = "Tollex";
  small.SetLogStyle();
  small.LogFileWrite(0, "L1", "f", "past the limit", "1");
  EXPECT_NE(AllLogBytes(drive.files).find(earlier), std::string::npos) << "the earlier lines are gone";
  EXPECT_EQ(Contents("C:\\Morvalen\\Update\\Log\\Tollex\\Tollex_20261216_261216140305.log"), earlier);
}

TEST_F(LogWriterTest, AFailedRotationKeepsTheFileAndIsLoggedOnce) {
  const std::string start_line = "[ 14:03:05.123 ] [ L1 ] [ 1     ] [ ## ] [ start ] \r\n";
  LogWriter small(drive.files, clock, kHeader.size() + start_line.size() - 1);
  small.FormInfo.FNAME = "Tollex";
  small.SetLogStyle();
  small.LogFileWrite(0, "L1", "f", "start", "1");
  // A folder where the backup should go: the rename cannot happen.
  drive.files.CreateDirectories("C:\\Morvalen\\Update\\Log\\Tollex\\Tollex_20261216_261216140305.log");
  // Writes still report 1 after rotation fails: the lines are kept in the unrotated file.
  EXPECT_EQ(small.LogFileWrite(0, "L1", "f", "second", "1"), 1);
  EXPECT_EQ(small.LogFileWrite(0, "L1", "f", "third", "1"), 1);
  const std::string text = Contents();
  EXPECT_EQ(text.find(kHeader + start_line), 0u) << text;
  EXPECT_NE(text.find("[ second ]"), std::string::npos);
  EXPECT_NE(text.find("[ third ]"), std::string::npos);
  size_t first = text.find("[ E1 ] [ -1    ] [ ## ] [ Log file not rotated, lines kept in " + std::string(kLogFile));
  ASSERT_NE(first, std::string::npos) << text;
  // The search resumes after the first "not rotated", so any second occurrence means the failure
  // was logged more than once.
  EXPECT_EQ(text.find("not rotated", text.find("not rotated") + 1), std::string::npos) << "logged more than once:\n" << text;
}

// For a name with no dot, the stamp and ".log" follow the whole name, with no underscore.
TEST_F(LogWriterTest, RotationNameWithoutDot) {
  drive.files.WriteFile("C:\\plainlog", "x");
  EXPECT_EQ(log.LogFileRotate("C:\\plainlog"), 1);
  EXPECT_TRUE(drive.files.FileExists("C:\\plainlog261216140305.log"));
}

// Two threads write 300 lines each to one writer; every line must come out whole, as either all
// 'a' or all 'b'.
TEST_F(LogWriterTest, ConcurrentWritersNeverMixLines) {
  Configure(1);
  constexpr int kLines = 300;
  auto writer = [&](char fill) {
    for (int i = 0; i < kLines; ++i) log.LogFileWrite(0, "L1", "f", std::string(200, fill), "1");
  };
  std::thread a(writer, 'a'), b(writer, 'b');
  a.join();
  b.join();
  std::string text = Contents();
  const std::string prefix = "[ 14:03:05.123 ] [ L1 ] [ 1     ] [ ## ] [ ";
  size_t lines = 0;
  // The loop walks the file line by line after the header and counts the lines, so a lost or
  // merged line shows as a count other than 600.
  for (size_t pos = kHeader.size(); pos < text.size(); ++lines) {
    size_t end = text.find("\r\n", pos);
    ASSERT_NE(end, std::string::npos);
    std::string line = text.substr(pos, end - pos);
    ASSERT_TRUE(line == prefix + std::string(200, 'a') + " ] " || line == prefix + std::string(200, 'b') + " ] ")
        << line;
    pos = end + 2;
  }
  EXPECT_EQ(lines, 2u * kLines);
}

// Text is padded on the right to the width; longer text is kept whole, and empty text at width 0
// stays empty.
TEST(AddPadString, PadsShortTextsOnly) {
  EXPECT_EQ(LogWriter::AddPadString(" ", "ab", 5), "ab   ");
  EXPECT_EQ(LogWriter::AddPadString(" ", "abcdef", 5), "abcdef");
  EXPECT_EQ(LogWriter::AddPadString("-", "", 0), "");
}

}  // namespace
}  // namespace morvalen::common
