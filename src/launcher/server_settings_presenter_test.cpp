/*
 * Tests drive ServerSettingsPresenter through an in-memory view against a temporary drive, then
 * check what it wrote back. Each test sets the edit texts, raises one presenter call (Fill,
 * OnFieldEdited or OnSaveClick) and inspects the view texts, the raw encoded ini values, the
 * values ReadServerSettings decodes, the recorded message boxes and the log file. The fixture's
 * members share one drive and refer to each other, so they must be built in the order declared.
 */
#include "launcher/server_settings_presenter.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

#include "common/ini_file.h"
#include "common/server_settings.h"
#include "common/testing/logged_lines.h"
#include "common/value_encoding.h"
#include "platform/posix/recording_message_boxes.h"
#include "platform/testing/fake_clock.h"
#include "platform/testing/temp_root.h"
#include "platform/text_codec.h"

namespace morvalen::launcher {
namespace {

// The one settings file every test saves to; its folder is created by the fixture, and the failure
// test checks that the file never appears.
constexpr const char* kConfig = "C:\\Morvalen\\Update\\UpdateConfig.ini";

// Stands in for the panel: a field with no entry reads as empty, and fail_reading makes every read
// throw so the failure path of a save can be reached.
class MemoryServerSettingsView final : public ServerSettingsView {
 public:
  std::map<ServerField, std::string> text;
  std::string FieldText(ServerField field) const override {
    if (fail_reading) throw std::runtime_error("edit gone");
    auto it = text.find(field);
    return it == text.end() ? std::string() : it->second;
  }
  void SetFieldText(ServerField field, std::string_view value) override { text[field] = value; }
  bool fail_reading = false;
};

class ServerSettingsPresenterTest : public ::testing::Test {
 protected:
  // Creating the Update folder lets a save write the file, and MessageOutput starts on so each
  // save records a confirmation box; the log is set up here because the failure test reads its
  // line back from the log file.
  ServerSettingsPresenterTest() {
    drive.files.CreateDirectories("C:\\Morvalen\\Update");
    config.ConfigFilePath = kConfig;
    config.MessageOutput = true;
    log.LogWriteFlag = 5;
    log.SetLogStyle();
  }
  // The value as stored, still encoded, unlike ReadServerSettings, which decodes it.
  std::string Stored(const char* key) { return common::ReadIniValue(drive.files, kConfig, "UpdateInfo", key).value; }

  platform::testing::TempDrive drive;
  platform::testing::FakeClock clock;
  // Declared after drive and clock, which the log writer takes; ini takes the log, and the
  // presenter, declared last, holds references to view, config, ini and boxes.
  common::LogWriter log{drive.files, clock};
  common::IniAccess ini{drive.files, log};
  common::UpdateConfig config;
  platform::RecordingMessageBoxes boxes;
  MemoryServerSettingsView view;
  // Owner 0x77 is what the confirmation test expects each box to carry.
  ServerSettingsPresenter presenter{view, config, ini, boxes, 0x77};
};

TEST_F(ServerSettingsPresenterTest, FillShowsAddressAndNumbers) {
  // Port and time-out appear as decimal text, the address unchanged.
  presenter.Fill({.Addr = "update.example", .Port = 64211, .ConnectTimeOut = 3000});
  EXPECT_EQ(view.text, (std::map<ServerField, std::string>{
                           {ServerField::kAddress, "update.example"},
                           {ServerField::kPort, "64211"},
                           {ServerField::kTimeOut, "3000"}}));
}

// Each case saves and then reads back as a starting update program would; empty port and time-out
// are stored as encoded empty text and read back as 64211 and 3000.
TEST_F(ServerSettingsPresenterTest, SavedValuesAreWhatTheNextStartReads) {
  struct Case {
    const char* address;
    const char* port;
    const char* timeout;
    common::ServerSettings expected;
  } cases[] = {
      {"192.168.0.10", "65000", "5000", {"192.168.0.10", 65000, 5000}},
      {"192.168.0.10", "", "", {"192.168.0.10", 64211, 3000}},  // empty: encoded empty, defaults at start
      {"업데이트.서버", "1", "0", {"업데이트.서버", 1, 0}},
  };
  // All cases write the same file, so each save overwrites the previous case's SI, SP and ST.
  for (const Case& c : cases) {
    // View texts are ANSI, so the address is converted before it is set and before it is compared.
    view.text = {{ServerField::kAddress, platform::Utf8ToAnsi(c.address)},
                 {ServerField::kPort, c.port},
                 {ServerField::kTimeOut, c.timeout}};
    presenter.OnSaveClick();
    EXPECT_EQ(Stored("SI"), common::EncodeString(log, platform::Utf8ToAnsi(c.address))) << c.address;
    EXPECT_EQ(Stored("SP"), common::EncodeString(log, c.port));
    common::ServerSettings read = common::ReadServerSettings(ini, kConfig);
    EXPECT_EQ(read.Addr, platform::Utf8ToAnsi(c.expected.Addr)) << c.address;
    EXPECT_EQ(read.Port, c.expected.Port) << c.port;
    EXPECT_EQ(read.ConnectTimeOut, c.expected.ConnectTimeOut) << c.timeout;
    if (*c.port == '\0') {
      EXPECT_EQ(Stored("SP"), "") << "the encoded empty text is empty";
    }
  }
}

// A 300-character address comes back whole, with no length limit applied on save.
TEST_F(ServerSettingsPresenterTest, LongAddressIsStoredWhole) {
  const std::string address(300, 'a');
  view.text = {{ServerField::kAddress, address}, {ServerField::kPort, "1"}, {ServerField::kTimeOut, "2"}};
  presenter.OnSaveClick();
  EXPECT_EQ(common::ReadServerSettings(ini, kConfig).Addr, address);
}

TEST_F(ServerSettingsPresenterTest, PortAndTimeOutKeepDigitsOnlyWhenPastedOrSaved) {
  struct Case {
    ServerField field;
    const char* pasted;
    const char* kept;
  } cases[] = {
      {ServerField::kPort, "64 211", "64211"},
      {ServerField::kPort, "-1", "1"},
      {ServerField::kTimeOut, "3000ms", "3000"},
      {ServerField::kTimeOut, "０12", "12"},  // full-width digits are not digits
      {ServerField::kAddress, "a b-1", "a b-1"},
  };
  // OnFieldEdited filters port and time-out in place, e.g. "-1" becomes "1" and "3000ms" becomes
  // "3000"; the address keeps blanks and signs.
  for (const Case& c : cases) {
    view.text[c.field] = platform::Utf8ToAnsi(c.pasted);
    presenter.OnFieldEdited(c.field);
    EXPECT_EQ(view.text[c.field], c.kept) << c.pasted;
  }
  // A text that reached the edit without an edit event is still saved as digits.
  view.text[ServerField::kPort] = "6a5";
  presenter.OnSaveClick();
  EXPECT_EQ(common::ReadServerSettings(ini, kConfig).Port, 65);
}

// One box with OK and the information icon for the first save; with MessageOutput off the second
// save adds none.
TEST_F(ServerSettingsPresenterTest, ConfirmationOnlyWhenMessageOutputIsOn) {
  view.text = {{ServerField::kAddress, "a"}, {ServerField::kPort, "1"}, {ServerField::kTimeOut, "2"}};
  presenter.OnSaveClick();
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text, platform::Utf8ToAnsi("서버 연결 정보를 저장하였습니다.       "));
  EXPECT_EQ(boxes.shown()[0].buttons, platform::MessageBoxButtons::kOk);
  EXPECT_EQ(boxes.shown()[0].icon, platform::MessageBoxIcon::kInformation);
  EXPECT_EQ(boxes.shown()[0].owner, 0x77u);

  config.MessageOutput = false;
  presenter.OnSaveClick();
  EXPECT_EQ(boxes.shown().size(), 1u);
}

TEST_F(ServerSettingsPresenterTest, FailureIsLoggedAndShown) {
  // Reading the first field throws, so nothing reaches the file; the log line carries the
  // exception type and message, and the error box shows the same text after two line breaks.
  view.fail_reading = true;
  presenter.OnSaveClick();
  using Line = common::testing::LoggedLine;
  EXPECT_EQ(common::testing::ParseLoggedLines(drive.files.ReadFile(log.LogFile()).value_or("")),
            (std::vector<Line>{{"E1", "uClient.btnSaveClick", "-1", "Exception Error - runtime_error, edit gone"}}));
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text,
            platform::Utf8ToAnsi("연결 정보 저장을 실패하였습니다.       \r\n\r\n") + "runtime_error, edit gone");
  EXPECT_EQ(boxes.shown()[0].icon, platform::MessageBoxIcon::kError);
  EXPECT_FALSE(drive.files.FileExists(kConfig));
}

}  // namespace
}  // namespace morvalen::launcher
