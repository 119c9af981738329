/*
 * Exercises the Win32 file system on real files in a fresh temporary folder. It covers ANSI-coded
 * Korean paths, appending, sizes, write times, case-blind listing, copying, renaming over a file
 * and removal. It also covers byte ranges, files written beside another, and the named lock across
 * threads and spellings of one path.
 */
#include <gtest/gtest.h>

#include <thread>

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

  // Forty days back, so the set time is clearly apart from now; the check allows up to one second
  // of difference.
  auto when = std::chrono::system_clock::now() - std::chrono::hours(24 * 40);
  ASSERT_TRUE(files.SetLastWriteTime(log, when));
  EXPECT_LT(std::chrono::abs(*files.LastWriteTime(log) - when), std::chrono::seconds(1));

  // The upper-case pattern still matches the lower-case extension, so listing ignores case.
  auto entries = files.ListDirectory(sub, "*.LOG");
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, platform::Utf8ToAnsi("기록.log"));
  EXPECT_EQ(entries[0].size, 10u);

  ASSERT_TRUE(files.Copy(log, log + ".bak"));
  ASSERT_TRUE(files.RenameFile(log + ".bak", log));  // replaces
  ASSERT_TRUE(files.RemoveFile(log));
  // A second removal of the same file reports failure, and reading a missing file gives no value
  // rather than an empty string.
  EXPECT_FALSE(files.RemoveFile(log));
  EXPECT_EQ(files.ReadFile(log), std::nullopt);
}

TEST(Win32FileSystem, RangesAndFilesWrittenBeside) {
  testing::TempFolder folder;
  platform::Win32FileSystem files;
  const std::string path = folder.path() + "x.ini";
  ASSERT_TRUE(files.WriteFile(path, "0123456789"));
  // A range past the end is cut there: from offset 6 of ten bytes only 4 remain. An offset beyond
  // the end gives an empty string, and a folder gives no value.
  EXPECT_EQ(files.ReadFileRange(path, 6, 100), "6789");
  EXPECT_EQ(files.ReadFileRange(path, 20, 4), "");
  EXPECT_EQ(files.ReadFileRange(folder.path(), 0, 4), std::nullopt);
  // Two writes beside one file get different names, so neither overwrites the other.
  auto first = files.WriteFileBeside(path, "one");
  auto second = files.WriteFileBeside(path, "two");
  ASSERT_TRUE(first && second);
  EXPECT_NE(*first, *second);
  ASSERT_TRUE(files.RenameFile(*second, path));
  EXPECT_EQ(files.ReadFile(path), "two");
  EXPECT_EQ(files.ReadFile(*first), "one");
}

TEST(Win32FileSystem, FileLockKeepsOthersOutUntilReleasedOrItsHolderEnds) {
  testing::TempFolder folder;
  platform::Win32FileSystem files;
  using std::chrono::milliseconds;
  const std::string path = folder.path() + "x.ini";
  auto held = files.LockFile(path, milliseconds(100));
  ASSERT_TRUE(held);
  bool other_got_it = true;
  std::string other_spelling = path;
  // An upper-cased copy of the path; the lock must treat both spellings as one file.
  for (char& c : other_spelling) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  std::thread([&] { other_got_it = files.LockFile(other_spelling, milliseconds(50)) != nullptr; }).join();
  EXPECT_FALSE(other_got_it) << "the same file under another spelling";
  EXPECT_TRUE(files.LockFile(folder.path() + "y.ini", milliseconds(50))) << "another file is not held";
  held.reset();
  // A holder that ends without releasing (a thread here, a crashed process in
  // life) leaves the lock to the next one.
  std::thread([&] { files.LockFile(path, milliseconds(100)).release(); }).join();
  EXPECT_TRUE(files.LockFile(path, milliseconds(100)));
}

}  // namespace
}  // namespace morvalen
