// The upload before an update result, as the bytes leave the client.
#include "client/client_upload.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "common/value_encoding.h"
#include "platform/posix/posix_file_reader.h"
#include "platform/testing/fake_clock.h"
#include "platform/testing/temp_root.h"
#include "protocol/stream_compression.h"
#include "protocol/upload_folder_archive.h"

namespace morvalen::client {
namespace {

// Stands in for the connection: each line is stored with its CR LF, and raw writes in a row are
// joined into one item so a file sent in pieces compares as a single block. The size line before
// it stays a separate item.
class RecordingChannel final : public UploadChannel {
 public:
  std::vector<std::string> items;  // lines and raw blocks (raw writes in a row joined), in order
  std::vector<std::string> logged;
  int fail_after = -1;             // writes allowed before the connection fails
  std::size_t largest_raw = 0;     // the largest single raw write
  void ClearOutput() override {}
  // Appends CR LF, which is why every expected line in these tests ends in "\r\n".
  bool WriteLine(std::string_view line) override { return Put(std::string(line) + "\r\n", false); }
  bool WriteRaw(std::string_view bytes) override {
    largest_raw = std::max(largest_raw, bytes.size());
    return Put(std::string(bytes), true);
  }
  void LogSent(std::string_view text) override { logged.emplace_back(text); }

 private:
  // fail_after set to 0 refuses every write from then on, and a negative value never fails. A
  // positive value counts down, so 2 lets two writes through and fails the third. Raw bytes join
  // the last item only when the write before was raw too.
  bool Put(std::string bytes, bool raw) {
    if (fail_after == 0) return false;
    if (fail_after > 0) --fail_after;
    if (raw && last_raw_ && !items.empty()) {
      items.back() += bytes;
    } else {
      items.push_back(std::move(bytes));
    }
    last_raw_ = raw;
    return true;
  }
  bool last_raw_ = false;
};

// Keeps each log call as "type message", dropping function name and result, so a test can compare
// the start of the last entry, e.g. "E1 Exception Error -".
struct Lines final : protocol::LogPort {
  std::vector<std::string> lines;
  void LogFileWrite(std::int64_t, std::string_view type, std::string_view, std::string_view msg,
                    protocol::LogResult) override {
    lines.push_back(std::string(type) + " " + std::string(msg));
  }
  void LogWriteDisplay(std::int64_t, std::string_view type, std::string_view, protocol::LogResult,
                       std::string_view msg, bool) override {
    lines.push_back(std::string(type) + " " + std::string(msg));
  }
};

// Inflates through the protocol's decompressor with a throwaway log; a failed decompression fails
// the calling test, and whatever was produced is still returned.
std::string Gunzip(const std::string& gz) {
  Lines log;
  protocol::MemoryStream in{gz, 0}, out;
  EXPECT_TRUE(protocol::IdDeCompressStream(log, 0, "x", in, out, 0));
  return out.data;
}

// Files live on a temporary drive read by the real reader, under a fake clock. The delete hook
// records each path and then removes the file, returning 1 on success and 0 otherwise.
class ClientUploadTest : public ::testing::Test {
 protected:
  int Upload(std::string_view selector) {
    return upload.IdTCPClientWriteFile(selector, "1234567890", "0000000001", channel);
  }
  platform::testing::TempDrive drive;
  platform::PosixFileReader reader{drive.files};
  platform::testing::FakeClock clock;
  common::LogWriter writer{drive.files, clock};
  Lines log;
  std::vector<std::string> deleted;
  ClientUpload upload{{drive.files, reader, clock, writer, log, [this](std::string_view path) {
                         deleted.emplace_back(path);
                         return drive.files.RemoveFile(path) ? 1 : 0;
                       }}};
  RecordingChannel channel;
};

// The first half of "0100" picks this configuration file and the second half "00" picks no folder.
// That gives five items: announcement, identity line (UpdateCode_DeviceCode), Base64 name, size
// line and the gzip bytes.
TEST_F(ClientUploadTest, ConfigurationFileIsSentCompressed) {
  drive.files.CreateDirectories("C:\\Morvalen\\Update");
  drive.files.WriteFile("C:\\Morvalen\\Update\\UpdateConfig.ini", "[UpdateInfo]\r\nUpdateServiceUsed=1\r\n");
  EXPECT_EQ(Upload("0100"), 1);
  ASSERT_EQ(channel.items.size(), 5u);
  EXPECT_EQ(channel.items[0], "\x02" "F1040100\x03\r\n");
  EXPECT_EQ(channel.items[1], "1234567890_0000000001\r\n");
  EXPECT_EQ(channel.items[2], common::EncodeBase64("UpdateConfig.ini") + "\r\n");
  // The size line counts the compressed bytes, not the file's own length.
  EXPECT_EQ(channel.items[3], std::to_string(channel.items[4].size()) + "\r\n");
  EXPECT_EQ(Gunzip(channel.items[4]), "[UpdateInfo]\r\nUpdateServiceUsed=1\r\n");
  // The sent log shows the plain name, not its Base64 form.
  EXPECT_EQ(channel.logged[2], "UpdateConfig.ini");
  EXPECT_EQ(channel.logged.back(), "Send Compressed File");
}

// Nothing but C:\Morvalen exists, so "0203" selects a missing file and a missing folder.
TEST_F(ClientUploadTest, MissingFileIsReplacedAndFolderArchivedBesideItself) {
  drive.files.CreateDirectories("C:\\Morvalen");
  EXPECT_EQ(Upload("0203"), 1);
  // One announcement plus four items each for the file and the folder (identity, name, size,
  // bytes): 1 + 4 + 4 = 9.
  ASSERT_EQ(channel.items.size(), 9u);
  EXPECT_EQ(channel.items[2], common::EncodeBase64("Tessarin.ini") + "\r\n");
  EXPECT_EQ(Gunzip(channel.items[4]), UploadReplacementText("C:\\Morvalen\\Tessarin.ini", clock.LocalNow()));
  // The replacement text goes out through a "_TempFile" beside the missing path, which the delete
  // hook removes afterwards; the missing file itself is never created.
  EXPECT_EQ(deleted, std::vector<std::string>{"C:\\Morvalen\\Tessarin.ini_TempFile"});
  EXPECT_FALSE(drive.files.FileExists("C:\\Morvalen\\Tessarin.ini_TempFile"));
  EXPECT_FALSE(drive.files.FileExists("C:\\Morvalen\\Tessarin.ini"));

  EXPECT_EQ(channel.items[6], common::EncodeBase64("Log.zip") + "\r\n");
  const std::string archive = channel.items[8];
  EXPECT_EQ(channel.items[7], std::to_string(archive.size()) + "\r\n");
  EXPECT_EQ(archive.substr(0, 4), "PK\x03\x04");
  EXPECT_NE(archive.find("UpdateServiceRTempFile.txt"), std::string::npos);
  EXPECT_EQ(drive.files.ReadFile("C:\\Morvalen\\ToolBar\\Log.zip"), archive);  // kept until A104
  EXPECT_TRUE(drive.files.DirectoryExists("C:\\Morvalen\\ToolBar\\Log"));
  EXPECT_FALSE(drive.files.FileExists("C:\\Morvalen\\ToolBar\\Log\\UpdateServiceRTempFile.txt"));
  EXPECT_EQ(channel.logged.back(), "Send Compressed Directory");
}

// Bytes that do not compress much: the gzip form is about as large.
std::string Varied(std::size_t size) {
  std::string bytes(size, '\0');
  std::uint32_t x = 12345;
  for (char& c : bytes) c = static_cast<char>((x = x * 1103515245 + 12345) >> 24);
  return bytes;
}

// A file and a folder far larger than one piece leave in pieces, never
// whole: memory stays at a piece whatever their size.
TEST_F(ClientUploadTest, LargeFileAndFolderLeaveInPieces) {
  const std::string config = Varied(3 << 20);
  drive.files.CreateDirectories("C:\\Morvalen\\Update\\Log");
  drive.files.WriteFile("C:\\Morvalen\\Update\\UpdateConfig.ini", config);
  drive.files.WriteFile("C:\\Morvalen\\Update\\Log\\big.log", Varied(2 << 20));
  EXPECT_EQ(Upload("0101"), 1);
  ASSERT_EQ(channel.items.size(), 9u);
  EXPECT_EQ(channel.items[3], std::to_string(channel.items[4].size()) + "\r\n");
  EXPECT_EQ(Gunzip(channel.items[4]), config);
  EXPECT_EQ(channel.items[7], std::to_string(channel.items[8].size()) + "\r\n");
  EXPECT_EQ(drive.files.ReadFile("C:\\Morvalen\\Update\\Log.zip"), channel.items[8]);
  // An archive above 2 MiB shows the varied log barely compressed, so the folder really was far
  // larger than one piece.
  EXPECT_GT(channel.items[8].size(), std::size_t{2} << 20);
  EXPECT_LE(channel.largest_raw, std::size_t{256} << 10);
}

// Reads the file as it is, except that the file is rewritten just before
// its `at`-th opening.
class ChangingReader final : public platform::FileReader {
 public:
  ChangingReader(platform::FileSystem& files, const platform::FileReader& inner, int at, std::string content)
      : files_(files), inner_(inner), at_(at), content_(std::move(content)) {}
  std::unique_ptr<platform::InputFile> OpenRead(std::string_view path) const override {
    // The count is mutable because OpenRead is const, and it is 1 at the first opening. With at =
    // 2 the file is measured as written and then rewritten before the opening that sends it.
    if (++opens_ == at_) files_.WriteFile(path, content_);
    return inner_.OpenRead(path);
  }

 private:
  platform::FileSystem& files_;
  const platform::FileReader& inner_;
  int at_;
  std::string content_;
  mutable int opens_ = 0;
};

// The file is measured, then sent as it is compressed again. When it changed
// in between, the server still gets as many bytes as the size line said
// (cut off or made up with zeros), and the upload says it failed.
TEST_F(ClientUploadTest, FileThatChangesWhileSentKeepsTheServerInStep) {
  // 10 bytes is shorter and 400000 longer than the 100000 measured, so one run is made up with
  // zeros and the other cut off.
  for (const std::size_t changed_size : {std::size_t{10}, std::size_t{400000}}) {
    SCOPED_TRACE(changed_size);
    drive.files.CreateDirectories("C:\\Morvalen\\Update");
    drive.files.WriteFile("C:\\Morvalen\\Update\\UpdateConfig.ini", Varied(100000));
    ChangingReader changing(drive.files, reader, 2, Varied(changed_size));
    // No delete hook is given, since the file exists and no replacement file is made.
    ClientUpload changing_upload{{drive.files, changing, clock, writer, log, {}}};
    // A fresh channel for each size, so items count only this round's writes.
    channel = {};
    EXPECT_EQ(changing_upload.IdTCPClientWriteFile("0100", "1234567890", "0000000001", channel), 0);
    ASSERT_EQ(channel.items.size(), 5u);
    EXPECT_EQ(channel.items[3], std::to_string(channel.items[4].size()) + "\r\n");
    EXPECT_EQ(log.lines.back(),
              "E1 Exception Error - EReadError, File Changed While It Was Sent, C:\\Morvalen\\Update\\UpdateConfig.ini");
  }
}

TEST_F(ClientUploadTest, SelectorsThatSelectNothingAndLostConnections) {
  // Four spaces and "x1" select nothing: only the announcement goes out, and the result is still
  // 1.
  EXPECT_EQ(Upload("    "), 1);
  EXPECT_EQ(channel.items, std::vector<std::string>{"\x02" "F104    \x03\r\n"});
  channel = {};
  EXPECT_EQ(Upload("x1"), 1);
  EXPECT_EQ(channel.items.size(), 1u);

  channel = {};
  // "0001" selects only a folder, so its name line is the third write and fails; the result is 0
  // and an exception line is logged.
  channel.fail_after = 2;  // announcement and identity line go out
  EXPECT_EQ(Upload("0001"), 0);
  EXPECT_EQ(channel.items.size(), 2u);
  EXPECT_EQ(log.lines.back().substr(0, 20), "E1 Exception Error -");
}

}  // namespace
}  // namespace morvalen::client
