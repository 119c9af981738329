// The folder archive of an upload on real Windows files: a Korean file name,
// a file another handle holds without sharing (left out, said in the log) and
// a log file being appended to with sharing (archived). The folder and its
// archive stay in MORVALEN_ZIP_FOLDER for standard readers to check afterwards.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/text_codec.h"
#include "platform/win32/unique_resource.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/win32_clock.h"
#include "platform/win32/win32_file_reader.h"
#include "platform/win32/win32_file_system.h"
#include "protocol/testing/recording_log.h"
#include "protocol/testing/zip_reader.h"
#include "protocol/upload_folder_archive.h"

namespace morvalen {
namespace {

using platform::Utf8ToAnsi;

// Opens an existing file for read and write with the given share mode; share 0 holds it
// exclusively, so the archiver's own open fails until the returned handle is closed.
platform::win32::UniqueFileHandle Hold(const std::string& path, DWORD share) {
  return platform::win32::UniqueFileHandle(::CreateFileW(platform::win32::AnsiToWide(path).c_str(),
                                                         GENERIC_READ | GENERIC_WRITE, share, nullptr, OPEN_EXISTING,
                                                         FILE_ATTRIBUTE_NORMAL, nullptr));
}

std::string Pattern(std::size_t size) {
  std::string out;
  for (std::size_t i = 0; out.size() < size; ++i) out += "line " + std::to_string(i * 7919 % 100003) + "\r\n";
  out.resize(size);
  return out;
}

TEST(ZipUploadOnWindowsFiles, LockedFileLeftOutSharedLogArchived) {
  const char* base = std::getenv("MORVALEN_ZIP_FOLDER");
  ASSERT_NE(base, nullptr) << "MORVALEN_ZIP_FOLDER names the folder to work in";
  // Everything is written under MORVALEN_ZIP_FOLDER\Log, and the archive lands beside it as
  // Log.zip.
  const std::string folder = std::string(base) + "\\Log";
  platform::Win32FileSystem files;
  platform::Win32FileReader reader;
  platform::Win32Clock clock;
  protocol::testing::RecordingLog log;

  // This empty folder is what stats.folders counts, and the archive must keep it as a directory
  // entry ending in "/".
  ASSERT_TRUE(files.CreateDirectories(folder + "\\" + Utf8ToAnsi("빈 폴더")));
  const std::string korean = folder + "\\" + Utf8ToAnsi("결제_오류.log");
  ASSERT_TRUE(files.WriteFile(korean, "결제 오류\r\n"));
  ASSERT_TRUE(files.WriteFile(folder + "\\big.bin", Pattern(100 * 1024)));
  ASSERT_TRUE(files.WriteFile(folder + "\\held.log", "held without sharing\r\n"));
  ASSERT_TRUE(files.WriteFile(folder + "\\shared.log", "appended while archived\r\n"));

  // held.log is opened without sharing, so the archiver cannot open it and must skip it.
  auto held = Hold(folder + "\\held.log", 0);
  ASSERT_TRUE(held) << "could not hold the file";
  // shared.log allows reading and writing by others, so it stays archivable while this handle is
  // open.
  auto shared = Hold(folder + "\\shared.log", FILE_SHARE_READ | FILE_SHARE_WRITE);
  ASSERT_TRUE(shared);

  protocol::ZipFolderStats stats;
  // Both handles are still open during archiving; they close only when the test ends.
  ASSERT_TRUE(protocol::ArchiveFolderForUpload({files, reader, clock, log}, folder, &stats));

  EXPECT_EQ(stats.files, 4);  // Korean, big, shared, marker
  EXPECT_EQ(stats.folders, 1);
  // The one skipped file is held.log.
  EXPECT_EQ(stats.skipped, 1);
  bool named = false;
  // The skip must be logged as an E1 line naming the full path of held.log and the reason.
  for (const auto& line : log.lines) {
    named = named || (line.type == "E1" && line.msg == "Zip Skip= " + folder +
                                                           "\\held.log, cannot be opened, in use by another "
                                                           "process or not readable");
  }
  EXPECT_TRUE(named) << "no log line names the held file";

  // A missing archive reads as "" and fails the error check below; entry names are relative to the
  // archived folder.
  auto zip = protocol::testing::ReadZip(files.ReadFile(folder + ".zip").value_or(""));
  ASSERT_EQ(zip.error, "");
  EXPECT_EQ(zip.Find("held.log"), nullptr);
  ASSERT_NE(zip.Find("결제_오류.log"), nullptr);
  EXPECT_EQ(zip.Find("결제_오류.log")->data, "결제 오류\r\n");
  ASSERT_NE(zip.Find("shared.log"), nullptr);
  // The empty folder's entry ends in "/", which marks it as a directory entry.
  EXPECT_NE(zip.Find("빈 폴더/"), nullptr);
}

}  // namespace
}  // namespace morvalen
