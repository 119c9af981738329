/*
 * Checks the native file system against a real host directory: each test gets its own fresh root
 * below the temporary directory, maps Windows paths into it and checks the result both through the
 * adapter and directly on the host. The full-disk tests mount a 1 MiB tmpfs and skip themselves
 * where mounting is not allowed.
 */
#include "platform/posix/posix_file_system.h"

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/text_codec.h"

namespace morvalen::platform {
namespace {
namespace fs = std::filesystem;

class PosixFileSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep different tests and processes apart; remove_all clears
    // what an aborted earlier run may have left.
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
  // Every component is spelt in a different letter case, yet the file is found.
  EXPECT_TRUE(files.FileExists("c:\\MORVALEN\\update\\updateconfig.INI"));
  // FileExists answers false for a directory, and DirectoryExists accepts a trailing backslash.
  EXPECT_FALSE(files.FileExists("C:\\Morvalen\\Update"));
  EXPECT_TRUE(files.DirectoryExists("C:\\Morvalen\\Update\\"));
}

TEST_F(PosixFileSystemTest, KoreanFileNamesAreStoredAsUtf8OnTheHost) {
  PosixFileSystem files(root_);
  // The adapter's API takes ANSI-encoded names, while the name written on the host is UTF-8, and
  // ListDirectory hands the name back in the ANSI form.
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
  // Two appends of five bytes each give 10.
  EXPECT_EQ(files.FileSize("C:\\a.log"), 10u);
  // Appending creates a missing file but not a missing folder.
  EXPECT_FALSE(files.AppendFile("C:\\missing\\a.log", "x"));
}

TEST_F(PosixFileSystemTest, LastWriteTimeCanBeSetAndRead) {
  PosixFileSystem files(root_);
  ASSERT_TRUE(files.WriteFile("C:\\old.log", "x"));
  auto when = std::chrono::system_clock::now() - std::chrono::hours(24 * 40);
  ASSERT_TRUE(files.SetLastWriteTime("C:\\old.log", when));
  auto read = files.LastWriteTime("C:\\old.log");
  ASSERT_TRUE(read.has_value());
  // The time read back is compared with a tolerance of one second rather than for equality.
  EXPECT_LT(std::chrono::abs(*read - when), std::chrono::seconds(1));
}

TEST_F(PosixFileSystemTest, RelativePathsResolveAgainstDriveC) {
  PosixFileSystem files(root_);
  EXPECT_EQ(files.FullPath("x.ini"), "C:\\x.ini");
  EXPECT_EQ(files.FullPath("D:/a/b"), "D:\\a\\b");
  EXPECT_EQ(files.HostPath("D:\\a"), root_ / "_D" / "a");
  // Relative paths get drive C, and ".." components cannot lead above the root.
  EXPECT_EQ(files.HostPath("C:\\..\\..\\etc"), root_ / "etc");
}

TEST_F(PosixFileSystemTest, ReadFileRangeReadsByOffsetAndOnlyRegularFiles) {
  PosixFileSystem files(root_);
  ASSERT_TRUE(files.WriteFile("C:\\f", "0123456789"));
  struct Case {
    std::uint64_t offset;
    size_t length;
    const char* expected;
  } cases[] = {{0, 4, "0123"}, {6, 100, "6789"}, {10, 5, ""}, {1ull << 40, 5, ""}};
  for (const Case& c : cases) EXPECT_EQ(files.ReadFileRange("C:\\f", c.offset, c.length), c.expected) << c.offset;
  ASSERT_EQ(::mkfifo((root_ / "pipe").c_str(), 0600), 0);
  EXPECT_EQ(files.ReadFileRange("C:\\pipe", 0, 4), std::nullopt) << "a pipe is refused, not waited on";
  EXPECT_EQ(files.ReadFileRange("C:\\", 0, 4), std::nullopt);
  EXPECT_EQ(files.ReadFileRange("C:\\missing", 0, 4), std::nullopt);
}

TEST_F(PosixFileSystemTest, WriteFileBesideGivesEachWriteItsOwnFile) {
  PosixFileSystem files(root_);
  ASSERT_TRUE(files.CreateDirectories("C:\\Morvalen"));
  auto first = files.WriteFileBeside("C:\\Morvalen\\x.ini", "one");
  auto second = files.WriteFileBeside("c:\\morvalen\\x.ini", "two");
  ASSERT_TRUE(first && second);
  // Two writes beside the same file, spelt in different case, get different files; the returned
  // paths are Windows paths the adapter accepts again.
  EXPECT_NE(*first, *second);
  EXPECT_EQ(files.ReadFile(*first), "one");
  ASSERT_TRUE(files.RenameFile(*second, "C:\\Morvalen\\x.ini"));
  EXPECT_EQ(files.ReadFile("C:\\Morvalen\\x.ini"), "two");
  EXPECT_EQ(files.WriteFileBeside("C:\\missing\\x.ini", "x"), std::nullopt);
}

// A real full disk: a 1 MiB tmpfs, where the system allows mounting one.
TEST_F(PosixFileSystemTest, WriteFileBesideOnAFullDiskLeavesNothingBehind) {
  const fs::path disk = root_ / "disk";
  fs::create_directories(disk);
  if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=1m") != 0) GTEST_SKIP() << "no tmpfs can be mounted here";
  {
    PosixFileSystem files(disk);
    const std::string old_content(400 * 1024, 'o');
    ASSERT_TRUE(files.WriteFile("C:\\x.ini", old_content));
    // 400 KiB already stored plus 800 KiB new exceed the 1 MiB disk, so the new file cannot be
    // written while the old one remains.
    EXPECT_EQ(files.WriteFileBeside("C:\\x.ini", std::string(800 * 1024, 'n')), std::nullopt);
    EXPECT_EQ(files.ListDirectory("C:\\", "*").size(), 1u) << "a partial file was left";
    EXPECT_TRUE(files.ReadFile("C:\\x.ini") == old_content);
  }
  ::umount(disk.c_str());
}

TEST_F(PosixFileSystemTest, OutputFileWritesPieceByPiece) {
  PosixFileSystem files(root_);
  ASSERT_TRUE(files.WriteFile("C:\\a.bin", "older and longer"));
  {
    // The inner scope ends by destroying out, and the file is read back only after that.
    std::unique_ptr<OutputFile> out = files.CreateOutput("C:\\a.bin");
    ASSERT_NE(out, nullptr);
    EXPECT_TRUE(out->Write("ab"));
    EXPECT_TRUE(out->Write(""));
    EXPECT_TRUE(out->Write("cd"));
  }
  // The 16-byte old content is gone entirely, not overwritten in place up to the 4 new bytes.
  EXPECT_EQ(files.ReadFile("C:\\a.bin"), "abcd") << "an existing file is replaced";
  EXPECT_EQ(files.CreateOutput("C:\\missing\\a.bin"), nullptr);
}

// A real full disk: a 1 MiB tmpfs. Its free space is told for a path below
// a folder that does not exist yet, and a write that does not fit fails
// with the file holding what fitted.
TEST_F(PosixFileSystemTest, FreeSpaceAndAFullDiskWhileWriting) {
  const fs::path disk = root_ / "disk";
  fs::create_directories(disk);
  if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=1m") != 0) GTEST_SKIP() << "no tmpfs can be mounted here";
  {
    PosixFileSystem files(disk);
    // None of these folders exist; FreeSpace still answers for the disk the path would be on.
    const std::optional<std::uint64_t> free = files.FreeSpace("C:\\Not\\Yet\\There\\x.bin");
    ASSERT_TRUE(free.has_value());
    EXPECT_GT(*free, 512u * 1024);
    EXPECT_LE(*free, 1024u * 1024);
    std::unique_ptr<OutputFile> out = files.CreateOutput("C:\\x.bin");
    ASSERT_NE(out, nullptr);
    EXPECT_TRUE(out->Write(std::string(512 * 1024, 'x')));
    // After 512 KiB, a further 1 MiB cannot fit on a 1 MiB disk; the file keeps what did fit,
    // hence the check below for at least 512 KiB.
    EXPECT_FALSE(out->Write(std::string(1024 * 1024, 'y')));
    out.reset();
    EXPECT_GE(files.FileSize("C:\\x.bin").value_or(0), 512u * 1024);
    EXPECT_LT(files.FreeSpace("C:\\").value_or(1), *free);
  }
  ::umount(disk.c_str());
}

TEST_F(PosixFileSystemTest, FileLockKeepsOthersOutUntilReleasedOrItsProcessEnds) {
  PosixFileSystem files(root_);
  using std::chrono::milliseconds;
  auto held = files.LockFile("C:\\x.ini", milliseconds(100));
  ASSERT_TRUE(held);
  // Another holder of the same file, under another spelling, waits and gives up.
  bool other_got_it = true;
  // The competing LockFile runs on another thread of the same process, so the lock also excludes
  // holders within one process.
  std::thread([&] { other_got_it = files.LockFile("c:\\X.INI", milliseconds(50)) != nullptr; }).join();
  EXPECT_FALSE(other_got_it);
  EXPECT_TRUE(files.LockFile("C:\\y.ini", milliseconds(50))) << "another file is not held";
  held.reset();
  EXPECT_TRUE(files.LockFile("C:\\x.ini", milliseconds(50)));

  // A process that dies holding the lock does not keep it.
  pid_t child = ::fork();
  if (child == 0) {
    auto lock = files.LockFile("C:\\x.ini", milliseconds(1000));
    ::_exit(lock ? 0 : 1);  // ends without releasing
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // The child exits 0 only if it got the lock, so the locks released above really are free.
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // The child ended without releasing, yet the lock can be taken again.
  EXPECT_TRUE(files.LockFile("C:\\x.ini", milliseconds(100)));
}

}  // namespace
}  // namespace morvalen::platform
