// The upload before an update result, as the bytes leave the client.
#include "client/client_upload.h"

#include <gtest/gtest.h>

#include "common/value_encoding.h"
#include "platform/posix/posix_file_reader.h"
#include "platform/testing/fake_clock.h"
#include "platform/testing/temp_root.h"
#include "protocol/stream_compression.h"
#include "protocol/upload_folder_archive.h"

namespace morvalen::client {
namespace {

class RecordingChannel final : public UploadChannel {
 public:
  std::vector<std::string> items;  // lines and raw blocks, in order
  std::vector<std::string> logged;
  int fail_after = -1;             // writes allowed before the connection fails
  void ClearOutput() override {}
  bool WriteLine(std::string_view line) override { return Put(std::string(line) + "\r\n"); }
  bool WriteRaw(std::string_view bytes) override { return Put(std::string(bytes)); }
  void LogSent(std::string_view text) override { logged.emplace_back(text); }

 private:
  bool Put(std::string bytes) {
    if (fail_after == 0) return false;
    if (fail_after > 0) --fail_after;
    items.push_back(std::move(bytes));
    return true;
  }
};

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

std::string Gunzip(const std::string& gz) {
  Lines log;
  protocol::MemoryStream in{gz, 0}, out;
  EXPECT_TRUE(protocol::IdDeCompressStream(log, 0, "x", in, out, 0));
  return out.data;
}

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

TEST_F(ClientUploadTest, ConfigurationFileIsSentCompressed) {
  drive.files.CreateDirectories("C:\\Morvalen\\Update");
  drive.files.WriteFile("C:\\Morvalen\\Update\\UpdateConfig.ini", "[UpdateInfo]\r\nUpdateServiceUsed=1\r\n");
  EXPECT_EQ(Upload("0100"), 1);
  ASSERT_EQ(channel.items.size(), 5u);
  EXPECT_EQ(channel.items[0], "\x02" "F1040100\x03\r\n");
  EXPECT_EQ(channel.items[1], "1234567890_0000000001\r\n");
  EXPECT_EQ(channel.items[2], common::EncodeBase64("UpdateConfig.ini") + "\r\n");
  EXPECT_EQ(channel.items[3], std::to_string(channel.items[4].size()) + "\r\n");
  EXPECT_EQ(Gunzip(channel.items[4]), "[UpdateInfo]\r\nUpdateServiceUsed=1\r\n");
  EXPECT_EQ(channel.logged[2], "UpdateConfig.ini");
  EXPECT_EQ(channel.logged.back(), "Send Compressed File");
}

TEST_F(ClientUploadTest, MissingFileIsReplacedAndFolderArchivedBesideItself) {
  drive.files.CreateDirectories("C:\\Morvalen");
  EXPECT_EQ(Upload("0203"), 1);
  ASSERT_EQ(channel.items.size(), 9u);
  EXPECT_EQ(channel.items[2], common::EncodeBase64("Tessarin.ini") + "\r\n");
  EXPECT_EQ(Gunzip(channel.items[4]), UploadReplacementText("C:\\Morvalen\\Tessarin.ini", clock.LocalNow()));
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

TEST_F(ClientUploadTest, SelectorsThatSelectNothingAndLostConnections) {
  EXPECT_EQ(Upload("    "), 1);
  EXPECT_EQ(channel.items, std::vector<std::string>{"\x02" "F104    \x03\r\n"});
  channel = {};
  EXPECT_EQ(Upload("x1"), 1);
  EXPECT_EQ(channel.items.size(), 1u);

  channel = {};
  channel.fail_after = 2;  // announcement and identity line go out
  EXPECT_EQ(Upload("0001"), 0);
  EXPECT_EQ(channel.items.size(), 2u);
  EXPECT_EQ(log.lines.back().substr(0, 20), "E1 Exception Error -");
}

}  // namespace
}  // namespace morvalen::client
