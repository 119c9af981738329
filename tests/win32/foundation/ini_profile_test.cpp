// Our INI code and the system's profile functions must agree on real files.
#include <windows.h>

#include <gtest/gtest.h>

#include "common/ini_file.h"
#include "platform/text_codec.h"
#include "platform/win32/win32_file_system.h"
#include "temp_folder.h"

namespace morvalen {
namespace {

// Gives "<missing>" when the section or key is absent; the returned count excludes the terminating
// null, so the string holds just the copied characters.
std::string SystemRead(const std::string& path, const char* section, const char* key) {
  char buffer[4096];
  DWORD n = ::GetPrivateProfileStringA(section, key, "<missing>", buffer, sizeof buffer, path.c_str());
  return std::string(buffer, n);
}

TEST(IniProfile, KoreanValueRoundTripsThroughARealFile) {
  testing::TempFolder folder;
  platform::Win32FileSystem files;
  const std::string path = folder.path() + "UpdateConfig.ini";
  // Converted to the ANSI code page, since both our INI code and the A-suffixed profile functions
  // deal in ANSI bytes.
  const std::string korean = platform::Utf8ToAnsi("업데이트 코드 확인");
  ASSERT_EQ(common::WriteIniValue(files, path, "UpdateInfo", "Name", korean), common::IniStatus::kOk);
  EXPECT_EQ(common::ReadIniValue(files, path, "UpdateInfo", "Name").value, korean);
  EXPECT_EQ(SystemRead(path, "UpdateInfo", "Name"), korean) << "the system reads what we wrote";

  ASSERT_TRUE(::WritePrivateProfileStringA("UpdateInfo", "Other", korean.c_str(), path.c_str()));
  EXPECT_EQ(common::ReadIniValue(files, path, "UpdateInfo", "Other").value, korean) << "we read what the system wrote";
}

TEST(IniProfile, ReadRulesAgreeWithTheSystem) {
  testing::TempFolder folder;
  platform::Win32FileSystem files;
  const std::string path = folder.path() + "rules.ini";
  // The awkward cases: a key before any section, spaces around key and value, an empty value, one
  // key twice in different case, a quoted value, a section with bare LF line ends, and a last line
  // with no line end.
  ASSERT_TRUE(files.WriteFile(path,
                              "top=outside\r\n"
                              "[UpdateInfo]\r\n"
                              "  UpdateCode =  12-345  \r\n"
                              "LinkCode=\r\n"
                              "ReExecute=1\r\n"
                              "reexecute=2\r\n"
                              "Quoted=\" a b \"\r\n"
                              "[Log]\n"
                              "LogWriteFlag=5"));
  struct Case {
    const char* section;
    const char* key;
  } cases[] = {{"UpdateInfo", "UpdateCode"}, {"updateinfo", "UPDATECODE"}, {"UpdateInfo", "LinkCode"},
               {"UpdateInfo", "ReExecute"},  {"UpdateInfo", "Quoted"},     {"UpdateInfo", "top"},
               {"Log", "LogWriteFlag"},      {"Missing", "x"}};
  // Each case is compared with what the system returns, so the expected result is whatever the
  // system does rather than a rule written here; one case spells section and key in other letter
  // case.
  for (const Case& c : cases) {
    common::IniValue ours = common::ReadIniValue(files, path, c.section, c.key);
    // A failed read maps to the same "<missing>" default, so a key the system lacks must be absent
    // for us too.
    std::string mine = ours.status == common::IniStatus::kOk ? ours.value : "<missing>";
    EXPECT_EQ(mine, SystemRead(path, c.section, c.key)) << c.section << "/" << c.key;
  }
}

TEST(IniProfile, WritingCreatesFileAndSectionAndKeepsTheRest) {
  testing::TempFolder folder;
  platform::Win32FileSystem files;
  const std::string path = folder.path() + "keep.ini";
  ASSERT_TRUE(files.WriteFile(path, "; comment\r\n[A]\r\nk=1\r\n\r\n[B]\r\nx=2\r\n"));
  // As the expected text shows, a new key goes at the end of its section, before the blank line
  // after it, and a new section is appended at the end of the file.
  ASSERT_EQ(common::WriteIniValue(files, path, "A", "j", "new"), common::IniStatus::kOk);
  ASSERT_EQ(common::WriteIniValue(files, path, "C", "z", "3"), common::IniStatus::kOk);
  EXPECT_EQ(files.ReadFile(path), "; comment\r\n[A]\r\nk=1\r\nj=new\r\n\r\n[B]\r\nx=2\r\n[C]\r\nz=3\r\n");
  EXPECT_EQ(SystemRead(path, "A", "j"), "new");
  EXPECT_EQ(SystemRead(path, "C", "z"), "3");
  const std::string created = folder.path() + "new.ini";
  // Writing to a file that does not exist creates it, and an empty value still makes a key the
  // system finds, reading back as empty rather than "<missing>".
  ASSERT_EQ(common::WriteIniValue(files, created, "S", "k", ""), common::IniStatus::kOk);
  EXPECT_EQ(SystemRead(created, "S", "k"), "");
}

}  // namespace
}  // namespace morvalen
