/*
 * Archives sample folders on a temporary drive, then reads the result back with ReadZip and checks
 * its entries, contents, counts and log lines. Two wrappers around the real ports stand in for a
 * file held by another process and for a disk that fills up.
 */
#include "protocol/upload_folder_archive.h"

#include <gtest/gtest.h>

#include <set>

#include "platform/posix/posix_file_reader.h"
#include "platform/testing/fake_clock.h"
#include "platform/testing/forwarding_files.h"
#include "platform/testing/temp_root.h"
#include "platform/text_codec.h"
#include "protocol/testing/recording_log.h"
#include "protocol/testing/zip_reader.h"

namespace morvalen::protocol {
namespace {

using platform::Utf8ToAnsi;
using testing::ReadZip;

// Refuses to open the files named, as Windows does for a file another
// process holds without sharing.
class LockingReader final : public platform::FileReader {
 public:
  // Paths are matched by exact string, so a path in `locked` must be written exactly as FolderWalk
  // joins it. A null result leads to a skip.
  explicit LockingReader(const platform::FileReader& real) : real_(real) {}
  std::unique_ptr<platform::InputFile> OpenRead(std::string_view path) const override {
    return locked.count(std::string(path)) ? nullptr : real_.OpenRead(path);
  }
  std::set<std::string> locked;

 private:
  const platform::FileReader& real_;
};

// A drive that fills up once the archive holds `room` bytes.
class FillingFileSystem final : public platform::testing::ForwardingFiles {
 public:
  FillingFileSystem(platform::FileSystem& real, std::uint64_t room) : ForwardingFiles(real), room_(room) {}
  bool AppendFile(std::string_view p, std::string_view b) override {
    // Refuses an append that would take the file past `room_` bytes and writes nothing of it;
    // every other call goes to the wrapped file system.
    if (disk_.FileSize(p).value_or(0) + b.size() > room_) return false;
    return disk_.AppendFile(p, b);
  }

 private:
  std::uint64_t room_;
};

constexpr const char* kFolder = "C:\\Morvalen\\Update\\Log";
constexpr const char* kArchive = "C:\\Morvalen\\Update\\Log.zip";

std::string Pattern(std::size_t size) {
  std::string out;
  for (std::size_t i = 0; out.size() < size; ++i) out += "line " + std::to_string(i * 7919 % 100003) + "\r\n";
  out.resize(size);
  return out;
}

class UploadFolderArchiveTest : public ::testing::Test {
 protected:
  platform::testing::TempDrive drive;
  // Reads go through LockingReader over the real reader, so tests can lock a file without changing
  // the ports.
  platform::PosixFileReader real_reader{drive.files};
  LockingReader reader{real_reader};
  platform::testing::FakeClock clock;
  testing::RecordingLog log;
  ZipFolderPorts ports{drive.files, reader, clock, log};

  // Creates the parent folders first; ASSERT_TRUE inside a void helper ends only this helper, not
  // the test.
  void Put(const std::string& relative, const std::string& bytes) {
    std::string path = std::string(kFolder) + "\\" + relative;
    drive.files.CreateDirectories(path.substr(0, path.rfind('\\')));
    ASSERT_TRUE(drive.files.WriteFile(path, bytes));
  }
  // A missing archive reads as an empty string, which ReadZip reports as having no end record.
  testing::ZipRead Archive() { return ReadZip(drive.files.ReadFile(kArchive).value_or("")); }
  // True when a line of that type contains `part` anywhere in its message.
  bool Logged(std::string_view type, std::string_view part) const {
    for (const auto& line : log.lines) {
      if (line.type == type && line.msg.find(part) != std::string::npos) return true;
    }
    return false;
  }
};

TEST_F(UploadFolderArchiveTest, ArchivesTheWholeTreeBesideTheFolderWithTheMarker) {
  const std::string korean = Utf8ToAnsi("결제_오류.log");
  Put("Tollex_20261216.log", Pattern(100));
  Put(korean, Pattern(5000));
  Put("empty.log", "");
  Put("old\\big.log", Pattern(200 * 1024));
  ASSERT_TRUE(drive.files.CreateDirectories(std::string(kFolder) + "\\" + Utf8ToAnsi("빈 폴더")));

  ZipFolderStats stats;
  // The trailing backslash checks that it is trimmed for the archive path but kept in the marker
  // text.
  ASSERT_TRUE(ArchiveFolderForUpload(ports, std::string(kFolder) + "\\", &stats));

  auto zip = Archive();
  ASSERT_EQ(zip.error, "");
  std::set<std::string> names;
  for (const auto& e : zip.entries) names.insert(e.name);
  // Entry names use forward slashes and are UTF-8, and folder entries end in '/'.
  EXPECT_EQ(names, (std::set<std::string>{"Tollex_20261216.log", "결제_오류.log", "empty.log", "old/",
                                          "old/big.log", "빈 폴더/", "UpdateServiceRTempFile.txt"}));
  EXPECT_EQ(zip.Find("결제_오류.log")->data, Pattern(5000));
  EXPECT_EQ(zip.Find("old/big.log")->data, Pattern(200 * 1024));
  // The time comes from FakeClock.
  EXPECT_EQ(zip.Find("UpdateServiceRTempFile.txt")->data,
            " 빈폴더 압축 방지, 임의 파일 생성\r\n\r\n C:\\Morvalen\\Update\\Log\\\r\n\r\n 2026-12-16 14:03:05.123\r\n");
  // Five files are the four written here plus the marker; the two folders are "old" and the empty
  // one.
  EXPECT_EQ(stats.files, 5);
  EXPECT_EQ(stats.folders, 2);
  EXPECT_EQ(stats.skipped, 0);
  EXPECT_EQ(drive.files.FileSize(kArchive), stats.archive_size);
  // The marker is the caller's to delete once the archive is read.
  EXPECT_TRUE(drive.files.FileExists(UploadMarkerPath(kFolder)));
  EXPECT_TRUE(Logged("L5", "Files= 5, Folders= 2, Skipped= 0"));
}

TEST_F(UploadFolderArchiveTest, LockedFilesAreSkippedAndNamedInTheLog) {
  Put("in use.log", "held by another program");
  Put("free.log", "readable");
  reader.locked.insert(std::string(kFolder) + "\\in use.log");

  ZipFolderStats stats;
  ASSERT_TRUE(ArchiveFolderForUpload(ports, kFolder, &stats));

  auto zip = Archive();
  ASSERT_EQ(zip.error, "");
  EXPECT_EQ(zip.Find("in use.log"), nullptr);
  ASSERT_NE(zip.Find("free.log"), nullptr);
  EXPECT_EQ(stats.skipped, 1);
  // The log names the full joined path of the locked file.
  EXPECT_TRUE(Logged("E1", "Zip Skip= C:\\Morvalen\\Update\\Log\\in use.log"));
}

TEST_F(UploadFolderArchiveTest, MissingFolderIsCreatedAndGivesTheMarkerAlone) {
  ASSERT_TRUE(ArchiveFolderForUpload(ports, kFolder));
  EXPECT_TRUE(drive.files.DirectoryExists(kFolder));
  auto zip = Archive();
  ASSERT_EQ(zip.error, "");
  ASSERT_EQ(zip.entries.size(), 1u);
  EXPECT_EQ(zip.entries[0].name, "UpdateServiceRTempFile.txt");
}

TEST_F(UploadFolderArchiveTest, ThousandsOfFiles) {
  constexpr int kFiles = 3000;
  // 3000 files spread over 30 folders, 100 in each.
  for (int i = 0; i < kFiles; ++i) Put("day" + std::to_string(i % 30) + "\\f" + std::to_string(i) + ".log", "x");
  ZipFolderStats stats;
  ASSERT_TRUE(ArchiveFolderForUpload(ports, kFolder, &stats));
  auto zip = Archive();
  ASSERT_EQ(zip.error, "");
  // One entry per file, one per folder and one for the marker.
  EXPECT_EQ(zip.entries.size(), kFiles + 30u + 1u);
  EXPECT_EQ(stats.files, kFiles + 1);
}

TEST_F(UploadFolderArchiveTest, FullDiskRemovesTheUnfinishedArchive) {
  // A 3 MiB file against 64 KiB of room, so the sink fails in the middle of the walk.
  Put("big.log", Pattern(3 << 20));  // the drive fills up part way through this one
  FillingFileSystem filling(drive.files, 64 * 1024);
  ZipFolderPorts limited{filling, reader, clock, log};
  EXPECT_FALSE(ArchiveFolderForUpload(limited, kFolder));
  // Checked on the real drive, so the partial archive must really have been removed.
  EXPECT_FALSE(drive.files.FileExists(kArchive));
  EXPECT_TRUE(Logged("E1", "Zip Directory Error= C:\\Morvalen\\Update\\Log -> C:\\Morvalen\\Update\\Log.zip"));
}

}  // namespace
}  // namespace morvalen::protocol
