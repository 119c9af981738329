/*
 * Tests IniDocument's parsing and in-place editing on byte strings, then ReadIniValue and
 * WriteIniValue on a temporary drive. The IniDocument cases cover case-free names, first-match
 * rules, mixed line ends, UTF-8 files with a byte-order mark and damaged input. The drive cases
 * cover folder creation and a write that fails for lack of space, which must leave the old file
 * and no temporary file behind.
 */
#include "common/ini_file.h"

#include <gtest/gtest.h>

#include "platform/testing/full_disk_files.h"
#include "platform/testing/temp_root.h"
#include "platform/text_codec.h"

namespace morvalen::common {
namespace {

TEST(IniDocument, ReadsByWindowsProfileRules) {
  // One text holds every case below: a key before any section, CR LF and bare LF line ends, a key
  // without "=", a repeated key differing only in case, a second section named like the first
  // apart from case and blanks, and no final line break.
  IniDocument ini(
      "top=outside\r\n"
      "[UpdateInfo]\r\n"
      "  UpdateCode =  12-345  \r\n"
      "LinkCode=\r\n"
      "ReExecute=1\r\n"
      "reexecute=2\r\n"
      "Quoted=\" a b \"\r\n"
      "Bare\r\n"
      "[ updateinfo ]\r\n"
      "Second=x\r\n"
      "[Log]\n"
      "LogWriteFlag=5");
  struct Case {
    const char* section;
    const char* key;
    std::optional<std::string> expected;
  } cases[] = {
      {"UpdateInfo", "UpdateCode", "12-345"},  // blanks around name and value removed
      {"UPDATEINFO", "updatecode", "12-345"},  // names compare without case
      {"UpdateInfo", "LinkCode", ""},          // present but empty stays empty
      {"UpdateInfo", "ReExecute", "1"},        // first occurrence wins
      {"UpdateInfo", "Quoted", " a b "},       // one pair of quotes removed
      {"UpdateInfo", "Bare", ""},              // a key without "=" reads as empty
      {"UpdateInfo", "Second", std::nullopt},  // only the first matching section counts
      {"UpdateInfo", "top", std::nullopt},     // keys outside any section are ignored
      {"Log", "LogWriteFlag", "5"},            // LF line ends and no final line break
      {"Missing", "x", std::nullopt},
  };
  // Streaming section and key makes a failing case name itself.
  for (const Case& c : cases) EXPECT_EQ(ini.Get(c.section, c.key), c.expected) << c.section << "/" << c.key;
}

TEST(IniDocument, WritingChangesOnlyWhatItMust) {
  // In order, the cases check these points: an empty file gains the section; a key found case-free
  // keeps the comment and other sections as they were; a new key goes after the section's last
  // non-blank line, before the blank line; a final line without a break gets CR LF first; a new
  // section is added after such a break; and a bare key gains "=v".
  struct Case {
    const char* before;
    const char* section;
    const char* key;
    const char* value;
    const char* after;
  } cases[] = {
      {"", "A", "k", "v", "[A]\r\nk=v\r\n"},
      {"; note\r\n[A]\r\nk=old\r\n[B]\r\nx=1\r\n", "a", "K", "new", "; note\r\n[A]\r\nk=new\r\n[B]\r\nx=1\r\n"},
      {"[A]\r\nk=1\r\n\r\n[B]\r\nx=1\r\n", "A", "j", "2", "[A]\r\nk=1\r\nj=2\r\n\r\n[B]\r\nx=1\r\n"},
      {"[A]\nk=1", "A", "j", "2", "[A]\nk=1\r\nj=2\r\n"},
      {"[A]\r\nk=1", "B", "j", "2", "[A]\r\nk=1\r\n[B]\r\nj=2\r\n"},
      {"[A]\r\nk\r\n", "A", "k", "v", "[A]\r\nk=v\r\n"},
  };
  for (const Case& c : cases) {
    IniDocument ini(c.before);
    ini.Set(c.section, c.key, c.value);
    EXPECT_EQ(ini.bytes(), c.after) << "writing " << c.key << " into\n" << c.before;
  }
}

TEST(IniDocument, KoreanNamesWhoseSecondByteLooksLikeALetterStayDistinct) {
  // In code page 949 "갂" is 81 41 and "갵" is 81 61: only single-byte letters fold.
  const std::string upper = platform::Utf8ToAnsi("갂"), lower = platform::Utf8ToAnsi("갵");
  // Checks the premise that the conversion gives a lead byte followed by an ASCII letter; without
  // it the lookups below would prove nothing.
  ASSERT_EQ(upper, "\x81" "A");
  IniDocument ini("[" + upper + "]\r\nk=upper\r\n[" + lower + "]\r\nk=lower\r\n");
  EXPECT_EQ(ini.Get(upper, "K"), "upper");
  EXPECT_EQ(ini.Get(lower, "K"), "lower");
}

TEST(IniDocument, FileWithByteOrderMarkIsReadAndWrittenAsUtf8) {
  IniDocument ini("\xEF\xBB\xBF[CustomerInfo]\r\nname=바르도\r\n");
  // Get converts the UTF-8 value back to the ANSI text the caller used.
  EXPECT_EQ(ini.Get("CustomerInfo", "name"), platform::Utf8ToAnsi("바르도"));
  ini.Set("CustomerInfo", "other", platform::Utf8ToAnsi("모잘라"));
  // The mark stays in front, and the new key is stored as UTF-8, not as the ANSI bytes passed in.
  EXPECT_EQ(ini.bytes(), "\xEF\xBB\xBF[CustomerInfo]\r\nname=바르도\r\nother=모잘라\r\n");
}

TEST(IniDocument, DamagedContentNeverBreaksTheReader) {
  std::string binary;
  // The multiplier is odd, so each run of 256 steps gives every byte value once: 4096 bytes hold
  // each value 16 times.
  for (int i = 0; i < 4096; ++i) binary += static_cast<char>((i * 7919) & 0xFF);
  // A 10 MiB value followed by another key: the index must find "j" past the long line.
  std::string long_line = "[A]\r\nk=" + std::string(10 * 1024 * 1024, 'x') + "\r\nj=1\r\n";
  EXPECT_FALSE(IniDocument(binary).Get("A", "k").has_value());
  IniDocument big(long_line);
  EXPECT_EQ(big.Get("A", "k")->size(), 10u * 1024 * 1024);
  EXPECT_EQ(big.Get("A", "j"), "1");
  // With no "]", SectionName takes the rest of the line, so "[A" names section A.
  EXPECT_EQ(IniDocument("[A\r\nk=1\r\n").Get("A", "k"), "1");
  // The length argument keeps the NUL inside the value rather than ending the literal there.
  EXPECT_EQ(IniDocument(std::string("[A]\r\nk=a\0b\r\n", 11)).Get("A", "k"), std::string("a\0b", 3));
}

TEST(IniFile, KoreanValueSurvivesARoundTripThroughARealFile) {
  platform::testing::TempDrive drive;
  const std::string path = "C:\\Morvalen\\Update\\UpdateConfig.ini";
  ASSERT_TRUE(drive.files.CreateDirectories("C:\\Morvalen\\Update"));
  // The trailing blanks are trimmed on read, as the expected value shows.
  const std::string korean = platform::Utf8ToAnsi("업데이트 코드 확인  ");
  EXPECT_EQ(WriteIniValue(drive.files, path, "UpdateInfo", "Name", korean), IniStatus::kOk);
  EXPECT_EQ(WriteIniValue(drive.files, path, "UpdateInfo", "Empty", ""), IniStatus::kOk);
  EXPECT_EQ(ReadIniValue(drive.files, path, "UpdateInfo", "Name").value, platform::Utf8ToAnsi("업데이트 코드 확인"));
  IniValue empty = ReadIniValue(drive.files, path, "UpdateInfo", "Empty");
  // A key written with an empty value reads as kOk with "", not as kMissing.
  EXPECT_EQ(empty.status, IniStatus::kOk);
  EXPECT_EQ(empty.value, "");
  EXPECT_EQ(ReadIniValue(drive.files, path, "UpdateInfo", "None").status, IniStatus::kMissing);
  EXPECT_EQ(ReadIniValue(drive.files, "C:\\nothing.ini", "A", "b").status, IniStatus::kMissing);
  // Writing creates a missing folder; a folder that cannot be made fails the write.
  EXPECT_EQ(WriteIniValue(drive.files, "C:\\no\\such\\folder\\x.ini", "A", "b", "c"), IniStatus::kOk);
  EXPECT_EQ(ReadIniValue(drive.files, "C:\\no\\such\\folder\\x.ini", "A", "b").value, "c");
  ASSERT_TRUE(drive.files.WriteFile("C:\\plain", "a file, not a folder"));
  // CreateDirectories cannot make a folder where a plain file stands, so the write stops before
  // any lock or read.
  EXPECT_EQ(WriteIniValue(drive.files, "C:\\plain\\x.ini", "A", "b", "c"), IniStatus::kWriteFailed);
}

TEST(IniFile, AWriteThatDoesNotFitLeavesTheFileAsItWas) {
  platform::testing::TempDrive drive;
  const std::string folder = "C:\\Morvalen\\Update\\", path = folder + "UpdateConfig.ini";
  ASSERT_TRUE(drive.files.CreateDirectories(folder));
  std::string before = "[UpdateList]\r\nCode1=6\r\nPath1=C:\\Morvalen\\vardo2.exe\r\n[Filler]\r\n";
  while (before.size() < 400 * 1024) before += "Key" + std::to_string(before.size()) + "=" + std::string(60, 'x') + "\r\n";
  ASSERT_TRUE(drive.files.WriteFile(path, before));
  // Free space left on the disk: none, a quarter of the file, all but the new key.
  for (std::uint64_t free : {std::uint64_t{0}, std::uint64_t{100 * 1024}, std::uint64_t{before.size()}}) {
    platform::testing::FullDiskFiles full(drive.files, free);
    EXPECT_EQ(WriteIniValue(full, path, "StartDelay", "DelayConnect", "200"), IniStatus::kWriteFailed) << free;
    // Reads through the real drive, not the full-disk wrapper, to see what is actually on disk.
    EXPECT_TRUE(drive.files.ReadFile(path) == before) << "the file was changed with " << free << " bytes free";
    // No file matching "*.tmp" may stay in the folder after a failed write.
    EXPECT_EQ(drive.files.ListDirectory(folder, "*.tmp").size(), 0u) << free;
  }
}

}  // namespace
}  // namespace morvalen::common
