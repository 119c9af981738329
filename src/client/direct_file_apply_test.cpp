/*
 * Tests DirectFileApply on a temporary drive with fake file versions. Slot 6 is the current
 * program, and its main name is lowercase with a trailing space, while the version is registered
 * under "Vardo2.exe". That way a version that is recorded proves that trimming and case folding
 * happened.
 */
#include "client/direct_file_apply.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/testing/fake_clock.h"
#include "platform/testing/fake_file_versions.h"
#include "platform/testing/temp_root.h"

namespace morvalen::client {
namespace {

class DirectFileApplyTest : public ::testing::Test {
 protected:
  DirectFileApplyTest() {
    drive.files.CreateDirectories("C:\\Morvalen");
    run->config.CurProgramCode = 6;
    run->UpdateListInfo[6].UPDATE_MAIN_NAME = "vardo2.exe ";
    versions.Set("C:\\Morvalen\\Vardo2.exe", {1, 0, 0, 9});
  }
  platform::testing::TempDrive drive;
  platform::testing::FakeClock clock;
  platform::testing::FakeFileVersions versions;
  common::LogWriter log{drive.files, clock};
  common::IniAccess ini{drive.files, log};
  std::unique_ptr<protocol::UpdateRun> run = std::make_unique<protocol::UpdateRun>();
  DirectFileApply apply{*run, drive.files, versions, ini, log};
};

TEST_F(DirectFileApplyTest, ReplacesFilesCreatesFoldersAndNotesTheMainFileVersion) {
  drive.files.WriteFile("C:\\Morvalen\\Vardo2.exe", "old");
  const protocol::MemoryStream exe{"new exe"};
  const protocol::MemoryStream help{"help"};
  EXPECT_EQ(apply.ReadFileProcess("Update", &exe, "C:\\Morvalen\\Vardo2.exe", 7, 11, false), 1);
  // C:\Morvalen\Help does not exist, so this write also proves the folder is created.
  EXPECT_EQ(apply.ReadFileProcess("Update", &help, "C:\\Morvalen\\Help\\a.txt", 4, 11, false), 1);
  EXPECT_EQ(drive.files.ReadFile("C:\\Morvalen\\Vardo2.exe"), "new exe");
  EXPECT_EQ(drive.files.ReadFile("C:\\Morvalen\\Help\\a.txt"), "help");
  // No "_New" file is left behind after the rename.
  EXPECT_FALSE(drive.files.FileExists("C:\\Morvalen\\Vardo2.exe_New"));
  EXPECT_EQ(run->UpdateListInfo[6].UPDATE_SERVER_VERS, "1.0.0.9");
}

TEST_F(DirectFileApplyTest, DeletionOrdersWithTheirMarkAndWithout) {
  drive.files.WriteFile("C:\\Morvalen\\old.dll", "x");
  drive.files.WriteFile("C:\\Morvalen\\older.dll", "x");
  EXPECT_EQ(apply.ReadFileProcess("Script", nullptr, "(DEL)C:\\Morvalen\\old.dll", 0, 0, false), 1);
  EXPECT_EQ(apply.ReadFileProcess("Script", nullptr, "C:\\Morvalen\\older.dll", 0, 0, false), 1);
  // A deletion order for a missing file still counts as done.
  EXPECT_EQ(apply.ReadFileProcess("Script", nullptr, "(DEL)C:\\Morvalen\\never.dll", 0, 0, false), 1);
  EXPECT_FALSE(drive.files.FileExists("C:\\Morvalen\\old.dll"));
  EXPECT_FALSE(drive.files.FileExists("C:\\Morvalen\\older.dll"));
}

TEST_F(DirectFileApplyTest, IniItemIsWritten) {
  EXPECT_EQ(apply.ReadIniProcess("C:\\Morvalen\\Vardo_setting.ini", "Server", "Port", "9100"), 1);
  // Reads the value back through the same IniAccess that wrote it.
  EXPECT_EQ(ini.IniRead("C:\\Morvalen\\Vardo_setting.ini", "Server", "Port", ""), "9100");
}

}  // namespace
}  // namespace morvalen::client
