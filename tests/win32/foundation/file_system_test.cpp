#include <gtest/gtest.h>

#include "platform/text_codec.h"
#include "platform/win32/win32_file_system.h"
#include "temp_folder.h"

namespace morvalen {
namespace {

TEST(Win32FileSystem, FilesFoldersAndTimes) {
  testing::TempFolder folder;
  platform::Win32FileSystem files;
  const std::string sub = folder.path() + platform::Utf8ToAnsi("로그\\오늘");
  ASSERT_TRUE(files.CreateDirectories(sub));
  EXPECT_TRUE(files.DirectoryExists(sub));
  const std::string log = sub + "\\" + platform::Utf8ToAnsi("기록.log");
  ASSERT_TRUE(files.AppendFile(log, "one\r\n"));
  ASSERT_TRUE(files.AppendFile(log, "two\r\n"));
  EXPECT_EQ(files.ReadFile(log), "one\r\ntwo\r\n");
  EXPECT_EQ(files.FileSize(log), 10u);
  EXPECT_TRUE(files.FileExists(log));
  EXPECT_FALSE(files.FileExists(sub));

  auto when = std::chrono::system_clock::now() - std::chrono::hours(24 * 40);
  ASSERT_TRUE(files.SetLastWriteTime(log, when));
  EXPECT_LT(std::chrono::abs(*files.LastWriteTime(log) - when), std::chrono::seconds(1));

  auto entries = files.ListDirectory(sub, "*.LOG");
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, platform::Utf8ToAnsi("기록.log"));
  EXPECT_EQ(entries[0].size, 10u);

  ASSERT_TRUE(files.Copy(log, log + ".bak"));
  ASSERT_TRUE(files.RenameFile(log + ".bak", log));  // replaces
  ASSERT_TRUE(files.RemoveFile(log));
  EXPECT_FALSE(files.RemoveFile(log));
  EXPECT_EQ(files.ReadFile(log), std::nullopt);
}

}  // namespace
}  // namespace morvalen
