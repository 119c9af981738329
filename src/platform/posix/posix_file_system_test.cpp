#include "platform/posix/posix_file_system.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/text_codec.h"

namespace morvalen::platform {
namespace {
namespace fs = std::filesystem;

class PosixFileSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("morvalen-fs-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(root_);
  }
  void TearDown() override { fs::remove_all(root_); }
  fs::path root_;
};

TEST_F(PosixFileSystemTest, MapsDriveCBelowTheRootAndMatchesNamesWithoutCase) {
  PosixFileSystem files(root_);
  ASSERT_TRUE(files.CreateDirectories("C:\\Morvalen\\Update"));
  ASSERT_TRUE(files.WriteFile("C:\\Morvalen\\Update\\UpdateConfig.ini", "x"));
  EXPECT_TRUE(fs::is_regular_file(root_ / "Morvalen/Update/UpdateConfig.ini"));
  EXPECT_TRUE(files.FileExists("c:\\MORVALEN\\update\\updateconfig.INI"));
  EXPECT_FALSE(files.FileExists("C:\\Morvalen\\Update"));
  EXPECT_TRUE(files.DirectoryExists("C:\\Morvalen\\Update\\"));
}

TEST_F(PosixFileSystemTest, KoreanFileNamesAreStoredAsUtf8OnTheHost) {
  PosixFileSystem files(root_);
  std::string name = Utf8ToAnsi("바르도.ini");
  ASSERT_TRUE(files.WriteFile("C:\\" + name, "1"));
  EXPECT_TRUE(fs::exists(root_ / "바르도.ini"));
  auto entries = files.ListDirectory("C:\\", "*.ini");
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, name);
}

TEST_F(PosixFileSystemTest, AppendCreatesThenAppends) {
  PosixFileSystem files(root_);
  ASSERT_TRUE(files.AppendFile("C:\\a.log", "one\r\n"));
  ASSERT_TRUE(files.AppendFile("C:\\a.log", "two\r\n"));
  EXPECT_EQ(files.ReadFile("C:\\a.log"), "one\r\ntwo\r\n");
  EXPECT_EQ(files.FileSize("C:\\a.log"), 10u);
  EXPECT_FALSE(files.AppendFile("C:\\missing\\a.log", "x"));
}

TEST_F(PosixFileSystemTest, LastWriteTimeCanBeSetAndRead) {
  PosixFileSystem files(root_);
  ASSERT_TRUE(files.WriteFile("C:\\old.log", "x"));
  auto when = std::chrono::system_clock::now() - std::chrono::hours(24 * 40);
  ASSERT_TRUE(files.SetLastWriteTime("C:\\old.log", when));
  auto read = files.LastWriteTime("C:\\old.log");
  ASSERT_TRUE(read.has_value());
  EXPECT_LT(std::chrono::abs(*read - when), std::chrono::seconds(1));
}

TEST_F(PosixFileSystemTest, RelativePathsResolveAgainstDriveC) {
  PosixFileSystem files(root_);
  EXPECT_EQ(files.FullPath("x.ini"), "C:\\x.ini");
  EXPECT_EQ(files.FullPath("D:/a/b"), "D:\\a\\b");
  EXPECT_EQ(files.HostPath("D:\\a"), root_ / "_D" / "a");
  EXPECT_EQ(files.HostPath("C:\\..\\..\\etc"), root_ / "etc");
}

}  // namespace
}  // namespace morvalen::platform
