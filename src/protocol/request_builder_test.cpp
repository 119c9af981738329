/*
 * Tests CreateRequestMsg by building telegrams into a heap-allocated UpdateRun with in-memory
 * files, a fake SystemValues and a recording log. Each test then checks the 150-byte
 * RequestBuffer, single fields looked up by name, the program's UpdateResultStatus slot or
 * InitReason. SetUp fills a complete identity, program code 5, a path and a version, and it stores
 * the program file so that R102 finds it present. Table tests copy only the fixture's config into
 * a fresh run per row, so result flags set by one row cannot reach the next. The last group
 * repeats some checks with the kTollink variant and program code 0.
 */
#include "protocol/request_builder.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "platform/text_codec.h"
#include "protocol/testing/memory_files.h"
#include "protocol/testing/recording_log.h"
#include "common/text_rules.h"

namespace morvalen::protocol {
namespace {

using testing::MemoryFiles;
using testing::RecordingLog;

// Supplies the three computer values that R101 reports; rows of the rule table replace or blank
// them to reach the error codes.
struct FakeSystem final : SystemValues {
  std::string os = "10.0", ip = "192.168.10.7", serial = "1A2B3C4D";
  std::string OsVersion() override { return os; }
  std::string LocalIp() override { return ip; }
  std::string VolumeSerial() override { return serial; }
};

// SetUp stores a file at this path so that R102 sees the executable present; InitMarkerAndReason
// swaps in a missing path to get reason 2.
constexpr const char* kProgramPath = "C:\\Morvalen\\mozala2.exe";

class RequestTest : public ::testing::Test {
 protected:
  // Ten-character update and device codes pass the identity checks, so every build starts from its
  // success code unless a test changes a value.
  void SetUp() override {
    common::UpdateConfig& config = run->config;
    config.UpdateDefaultInfo.UPDATE_CODE = "1234567890";
    config.UpdateDefaultInfo.DEVICE_CODE = "0000000001";
    config.UpdateDefaultInfo.BUSINESS_NO = "1234567890";
    config.CurProgramCode = 5;
    config.CurProgramPath = kProgramPath;
    config.CurProgramVersion = "1.0.0.7";
    // Without this file, R102 would report a missing executable, and REMARK_01 and InitReason
    // would change for every R102 test.
    files.Put(kProgramPath, "MZ");
  }

  // Program code 0 makes Result() and UpdateListInfo[0] the slots that the builder reads in this
  // variant.
  void UseTollink() {
    run->config.variant = common::ProgramVariant::kTollink;
    run->config.CurProgramCode = 0;
  }

  // Builds the request and returns the 150 bytes of RequestBuffer.
  std::string Build(int msg_no) {
    // This is EXPECT rather than ASSERT because gtest's fatal assertions may only appear in
    // functions returning void; a failed build still yields the buffer.
    EXPECT_EQ(CreateRequestMsg(*run, env, 0, msg_no), 1);
    return std::string(run->RequestBuffer.begin(), run->RequestBuffer.end());
  }

  // Offsets come from RequestField, so tests need not count bytes. They match only a telegram that
  // did not shift, which is why the overflow tests use raw offsets.
  static std::string Field(const std::string& telegram, std::string_view name) {
    const FieldLayout& field = RequestField(name);
    return telegram.substr(field.offset, field.width);
  }

  // Indexed by the current program code, so changing CurProgramCode changes which slot this
  // returns.
  TUpdateResultStatus& Result() { return run->UpdateResultStatus[run->config.CurProgramCode]; }

  // The rule tables copy only this run's config into their own fresh runs.
  std::unique_ptr<UpdateRun> run = std::make_unique<UpdateRun>();
  MemoryFiles files;
  FakeSystem system;
  RecordingLog log;
  // Declared after files, system and log, so those members are already constructed when env binds
  // references to them.
  RequestEnvironment env{files, system, log};
};

// The layout sums to 150 bytes: STX 1, type 4, update code 10, device code 10, program code 5,
// version 20, result code 5, update id 12, script id 12, business number 10, three remarks of 20
// and ETX 1. The result code therefore starts at offset 1+4+10+10+5+20 = 50.
TEST_F(RequestTest, UpdateDownloadRequestByteForByte) {
  run->UpdateListInfo[5].UPDATE_ID = "U1";
  std::string expected = std::string("\x02") + "R103" + "1234567890" + "0000000001" + "    5" +
                         std::string(13, ' ') + "1.0.0.7" + "CW131" + std::string(10, ' ') + "U1" +
                         std::string(12, ' ') + "1234567890" + std::string(60, ' ') + "\x03";
  ASSERT_EQ(expected.size(), 150u);
  EXPECT_EQ(Build(0 - 103), expected);
}

// Filling the buffer with 'x' first shows that the build itself clears it, not default
// construction.
TEST_F(RequestTest, BuildingZeroesTheResponseBuffer) {
  run->ResponseBuffer.fill('x');
  Build(-203);
  for (char c : run->ResponseBuffer) ASSERT_EQ(c, '\0');
}

// A row holds a request number, a setup that alters the run or the fake system, and the
// five-character result code expected at offset 50.
struct RuleCase {
  const char* name;
  int msg_no;
  std::function<void(UpdateRun&, FakeSystem&)> setup;
  const char* code;
};

void Nothing(UpdateRun&, FakeSystem&) {}
TUpdateResultStatus& Slot(UpdateRun& run) { return run.UpdateResultStatus[run.config.CurProgramCode]; }

// Rows pin the precedence between checks. R101 ignores the update code and tests the OS version
// before the IP, and the IP before the serial; 'N' counts as a missing serial. R102 checks the
// update code before the switch code. R104 checks the identity first. R301 ignores the identity
// and uses its error code only when UpdateError is set: 90 gives CW31A, 91 gives CW31B and 95
// gives CW31F, while 96, 89 or a non-numeric code leave the normal code. R900 to R903 map to CW312
// to CW315.
const RuleCase kTollexRules[] = {
    {"R101 complete", -101, Nothing, "CW111"},
    {"R101 ignores a bad update code", -101, [](UpdateRun& r, FakeSystem&) { r.config.UpdateDefaultInfo.UPDATE_CODE = "1"; }, "CW111"},
    {"R101 OS version blank", -101, [](UpdateRun&, FakeSystem& s) { s.os = "  "; s.ip = ""; }, "CW114"},
    {"R101 local IP blank", -101, [](UpdateRun&, FakeSystem& s) { s.ip = ""; s.serial = "N"; }, "CW113"},
    {"R101 volume serial N", -101, [](UpdateRun&, FakeSystem& s) { s.serial = "N"; }, "CW112"},
    {"R101 volume serial empty", -101, [](UpdateRun&, FakeSystem& s) { s.serial = ""; }, "CW112"},
    {"R102 complete", -102, Nothing, "CW121"},
    {"R102 update code of 9", -102, [](UpdateRun& r, FakeSystem&) { r.config.UpdateDefaultInfo.UPDATE_CODE = "123456789"; }, "CW122"},
    {"R102 bad update code before switch", -102, [](UpdateRun& r, FakeSystem&) { r.config.UpdateDefaultInfo.UPDATE_CODE = ""; r.config.UpdateSwitchCode = 2; }, "CW122"},
    {"R102 device code of 9", -102, [](UpdateRun& r, FakeSystem&) { r.config.UpdateDefaultInfo.DEVICE_CODE = "000000001"; }, "CW123"},
    {"R102 program code 100", -102, [](UpdateRun& r, FakeSystem&) { r.config.CurProgramCode = 100; }, "CW124"},
    {"R102 switch 1", -102, [](UpdateRun& r, FakeSystem&) { r.config.UpdateSwitchCode = 1; }, "CW126"},
    {"R102 switch 2 with a version", -102, [](UpdateRun& r, FakeSystem&) { r.config.UpdateSwitchCode = 2; }, "CW126"},
    {"R102 version blank", -102, [](UpdateRun& r, FakeSystem&) { r.config.CurProgramVersion = "   "; }, "CW125"},
    {"R103 complete", -103, Nothing, "CW131"},
    {"R103 device code empty", -103, [](UpdateRun& r, FakeSystem&) { r.config.UpdateDefaultInfo.DEVICE_CODE = ""; }, "CW133"},
    {"R104 complete", -104, Nothing, "CW141"},
    {"R104 skipped by the user", -104, [](UpdateRun& r, FakeSystem&) { Slot(r).UpdateContinue = true; Slot(r).UpdateContinueCode = "CW149"; Slot(r).UpdateSizeError = true; }, "CW149"},
    {"R104 stopped", -104, [](UpdateRun& r, FakeSystem&) { Slot(r).UpdateContinue = true; Slot(r).UpdateSizeError = true; }, "CW145"},
    {"R104 stopped, not set up", -104, [](UpdateRun& r, FakeSystem&) { Slot(r).UpdateContinue = true; Slot(r).UpdateNotExist = true; }, "CW148"},
    {"R104 size error", -104, [](UpdateRun& r, FakeSystem&) { Slot(r).UpdateSizeError = true; Slot(r).UpdateNotExist = true; }, "CW146"},
    {"R104 not set up", -104, [](UpdateRun& r, FakeSystem&) { Slot(r).UpdateNotExist = true; Slot(r).UpdateAlready = true; }, "CW148"},
    {"R104 newest in use", -104, [](UpdateRun& r, FakeSystem&) { Slot(r).UpdateAlready = true; }, "CW147"},
    {"R104 identity first", -104, [](UpdateRun& r, FakeSystem&) { r.config.UpdateDefaultInfo.UPDATE_CODE = "x"; Slot(r).UpdateSizeError = true; }, "CW142"},
    {"R202 complete", -202, Nothing, "CW221"},
    {"R202 program code 150", -202, [](UpdateRun& r, FakeSystem&) { r.config.CurProgramCode = 150; }, "CW224"},
    {"R203 complete", -203, Nothing, "CW231"},
    {"R204 complete", -204, Nothing, "CW241"},
    {"R204 stopped", -204, [](UpdateRun& r, FakeSystem&) { Slot(r).ScriptContinue = true; Slot(r).ScriptSizeError = true; }, "CW245"},
    {"R204 size error", -204, [](UpdateRun& r, FakeSystem&) { Slot(r).ScriptSizeError = true; Slot(r).ScriptNotExist = true; }, "CW246"},
    {"R204 not set up", -204, [](UpdateRun& r, FakeSystem&) { Slot(r).ScriptNotExist = true; Slot(r).ScriptAlready = true; }, "CW247"},
    {"R204 newest in use", -204, [](UpdateRun& r, FakeSystem&) { Slot(r).ScriptAlready = true; }, "CW248"},
    {"R301 complete", -301, Nothing, "CW311"},
    {"R301 ignores a bad identity", -301, [](UpdateRun& r, FakeSystem&) { r.config.UpdateDefaultInfo.DEVICE_CODE = ""; }, "CW311"},
    {"R900", -900, Nothing, "CW312"},
    {"R901", -901, Nothing, "CW313"},
    {"R902", -902, Nothing, "CW314"},
    {"R903", -903, Nothing, "CW315"},
    {"R301 message type mismatch", -301, [](UpdateRun& r, FakeSystem&) { Slot(r).UpdateError = true; Slot(r).UpdateErrorCode = "90"; }, "CW31A"},
    {"R301 database error", -301, [](UpdateRun& r, FakeSystem&) { Slot(r).UpdateError = true; Slot(r).UpdateErrorCode = "95"; }, "CW31F"},
    {"R900 error wins", -900, [](UpdateRun& r, FakeSystem&) { Slot(r).UpdateError = true; Slot(r).UpdateErrorCode = "91"; }, "CW31B"},
    {"R301 error 96 is no number of the range", -301, [](UpdateRun& r, FakeSystem&) { Slot(r).UpdateError = true; Slot(r).UpdateErrorCode = "96"; }, "CW311"},
    {"R301 error 89", -902, [](UpdateRun& r, FakeSystem&) { Slot(r).UpdateError = true; Slot(r).UpdateErrorCode = "89"; }, "CW314"},
    {"R301 code without the flag", -301, [](UpdateRun& r, FakeSystem&) { Slot(r).UpdateErrorCode = "95"; }, "CW311"},
    {"R301 failed R301 code", -301, [](UpdateRun& r, FakeSystem&) { Slot(r).UpdateError = true; Slot(r).UpdateErrorCode = "CW31A"; }, "CW311"},
};

// The fake system is also fresh per row. Checking that ETX is last proves that no row shifted the
// telegram, which keeps the Field offsets valid.
TEST_F(RequestTest, ResultCodeRules) {
  for (const RuleCase& rule : kTollexRules) {
    SCOPED_TRACE(rule.name);
    auto fresh = std::make_unique<UpdateRun>();
    // Only the config is carried over; result slots and list info start at their defaults.
    fresh->config = run->config;
    FakeSystem values;
    rule.setup(*fresh, values);
    RequestEnvironment environment{files, values, log};
    ASSERT_EQ(CreateRequestMsg(*fresh, environment, 0, rule.msg_no), 1);
    std::string telegram(fresh->RequestBuffer.begin(), fresh->RequestBuffer.end());
    EXPECT_EQ(Field(telegram, "RESULT_CODE"), rule.code);
    EXPECT_EQ(telegram.back(), '\x03');
  }
}

// R900 travels under the R301 type but keeps its own code, CW312. The version is still filled,
// right-aligned in 20 characters.
TEST_F(RequestTest, EndOfCommunicationAfterFailureTravelsAsR301) {
  std::string telegram = Build(-900);
  EXPECT_EQ(Field(telegram, "MSG_TYPE"), "R301");
  EXPECT_EQ(Field(telegram, "PROGRAM_VERS"), std::string(13, ' ') + "1.0.0.7");
  EXPECT_EQ(Field(telegram, "RESULT_CODE"), "CW312");
}

// The update code is right-aligned in its ten-character field, so nine digits get one leading
// blank, and the wrong length yields CW122.
TEST_F(RequestTest, ShortUpdateCodeIsSentWithALeadingBlank) {
  run->config.UpdateDefaultInfo.UPDATE_CODE = "123456789";
  std::string telegram = Build(-102);
  EXPECT_EQ(Field(telegram, "UPDATE_CODE"), " 123456789");
  EXPECT_EQ(Field(telegram, "RESULT_CODE"), "CW122");
}

// Twenty-one nines go into a 20-wide version field. Offsets 30 to 49 hold the first twenty. The
// byte at 55 and the blanks after it sit one byte later than their usual place, and the last byte
// is no longer ETX.
TEST_F(RequestTest, OverflowingValueShiftsTheTelegramAndCarriesTheBuildError) {
  run->config.CurProgramVersion = std::string(21, '9');
  std::string telegram = Build(-102);
  EXPECT_EQ(telegram.front(), '\x02');
  EXPECT_NE(telegram.back(), '\x03');
  // The build-error code is written at the fixed result offset, even though the rest of the
  // telegram has moved.
  EXPECT_EQ(telegram.substr(50, 5), "CW120");
  EXPECT_EQ(telegram.substr(30, 20), std::string(20, '9'));
  EXPECT_EQ(telegram.substr(55, 13), "1" + std::string(12, ' ')) << "the rest follows one byte later";
}

// A 25-character server version overflows REMARK_01 of R104. The telegram then carries CW140, and
// UpdateSuccess stays false even though no error flag was set.
TEST_F(RequestTest, OverflowingResultReportIsNoSuccess) {
  run->UpdateListInfo[5].UPDATE_SERVER_VERS = std::string(25, '1');
  std::string telegram = Build(-104);
  EXPECT_EQ(telegram.substr(50, 5), "CW140");
  EXPECT_FALSE(Result().UpdateSuccess);
}

// In R104, UPDATE_GET_CODE travels in SCRIPT_ID, the server version in REMARK_01 and the file
// count in REMARK_02. A size above the 32-bit range, 5000000000, fits REMARK_03 as ten digits
// after ten blanks. With no flags set, the build marks UpdateSuccess.
TEST_F(RequestTest, ResultReportCarriesTheOutcomeOfTheProgram) {
  TUpdateListInfo& list = run->UpdateListInfo[5];
  list.UPDATE_ID = "U77";
  list.UPDATE_GET_CODE = "0100";
  list.UPDATE_SERVER_VERS = "1.0.0.8";
  Result().UpdateFileCount = 3;
  Result().UpdateFileSize = 5000000000;
  std::string telegram = Build(-104);
  EXPECT_EQ(Field(telegram, "UPDATE_ID"), "         U77");
  EXPECT_EQ(Field(telegram, "SCRIPT_ID"), "        0100");
  EXPECT_EQ(Field(telegram, "REMARK_01"), std::string(13, ' ') + "1.0.0.8");
  EXPECT_EQ(Field(telegram, "REMARK_02"), std::string(19, ' ') + "3");
  EXPECT_EQ(Field(telegram, "REMARK_03"), std::string(10, ' ') + "5000000000");
  EXPECT_TRUE(Result().UpdateSuccess);
}

// Both size flags are set at once. R104 stores only the update slot's code and text, and R204
// stores only the script slot's.
TEST_F(RequestTest, SizeErrorStoresItsCodeAndText) {
  Result().UpdateSizeError = true;
  Result().ScriptSizeError = true;
  Build(-104);
  EXPECT_EQ(Result().UpdateSizeErrorCode, "CW146");
  // The stored text is converted with AnsiToUtf8 before it is compared with the UTF-8 literal.
  EXPECT_EQ(platform::AnsiToUtf8(Result().UpdateSizeErrorMsg), "업데이트 결과 전송 - 파일 다운로드 에러");
  EXPECT_FALSE(Result().UpdateSuccess);
  Build(-204);
  EXPECT_EQ(Result().ScriptSizeErrorCode, "CW246");
  EXPECT_EQ(platform::AnsiToUtf8(Result().ScriptSizeErrorMsg), "스크립트 결과 전송 - 파일 다운로드 에러");
}

// R204 leaves PROGRAM_VERS blank. It reports the ini count, the file count and the size in the
// three remarks, each right-aligned.
TEST_F(RequestTest, ScriptResultCarriesTheCounts) {
  Result().ScriptIniCount = 2;
  Result().ScriptFileCount = 1;
  Result().ScriptFileSize = 1234;
  std::string telegram = Build(-204);
  EXPECT_EQ(Field(telegram, "PROGRAM_VERS"), std::string(20, ' '));
  EXPECT_EQ(Field(telegram, "REMARK_01"), std::string(19, ' ') + "2");
  EXPECT_EQ(Field(telegram, "REMARK_02"), std::string(19, ' ') + "1");
  EXPECT_EQ(Field(telegram, "REMARK_03"), std::string(16, ' ') + "1234");
}

// R101 blanks the device code, program code and version even though the config holds values for
// the latter two. A 22-character serial is cut to its first 20 and does not shift the telegram, so
// ETX stays last.
TEST_F(RequestTest, DeviceCodeRequestReportsTheComputer) {
  system.os = "10.0";
  system.ip = "10.20.30.40";
  system.serial = "ABCDEF0123456789ABCDEF";  // longer than its field: cut to 20
  run->config.UpdateDefaultInfo.DEVICE_CODE = "";
  std::string telegram = Build(-101);
  EXPECT_EQ(Field(telegram, "DEVICE_CODE"), std::string(10, ' '));
  EXPECT_EQ(Field(telegram, "PROGRAM_CODE"), "     ");
  EXPECT_EQ(Field(telegram, "PROGRAM_VERS"), std::string(20, ' '));
  EXPECT_EQ(Field(telegram, "REMARK_01"), std::string(16, ' ') + "10.0");
  EXPECT_EQ(Field(telegram, "REMARK_02"), std::string(9, ' ') + "10.20.30.40");
  EXPECT_EQ(Field(telegram, "REMARK_03"), "ABCDEF0123456789ABCD");
  EXPECT_EQ(telegram.back(), '\x03');
}

// The same run is built twice, so the second build shows that blanks replace the INIT marker once
// INIT_SCRIPT is cleared.
TEST_F(RequestTest, ScriptInformationRequestMarksTheFirstScriptRun) {
  run->config.UpdateDefaultInfo.INIT_SCRIPT = true;
  EXPECT_EQ(Field(Build(-202), "REMARK_01"), std::string(16, ' ') + "INIT");
  run->config.UpdateDefaultInfo.INIT_SCRIPT = false;
  EXPECT_EQ(Field(Build(-202), "REMARK_01"), std::string(20, ' '));
}

// -105 lies in the range but is no request type, so the call returns 0 and logs exactly one
// displayed E1 line with result -1.
TEST_F(RequestTest, UnknownRequestNumberBuildsNothing) {
  run->RequestBuffer.fill('x');
  EXPECT_EQ(CreateRequestMsg(*run, env, 0, -105), 0);
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.lines[0].type, "E1");
  EXPECT_EQ(log.lines[0].func, "pMessage.CreateRequestMsg");
  EXPECT_EQ(log.lines[0].result, "-1");
  EXPECT_TRUE(log.lines[0].displayed);
  EXPECT_EQ(log.lines[0].msg.rfind("Exception Error - ", 0), 0u);
  // The buffer was filled with 'x', so a NUL here shows that zeroing happens before the number is
  // rejected.
  EXPECT_EQ(run->RequestBuffer[0], '\0');
}

// --- R102: what the update-information request reports ---

TEST_F(RequestTest, InitMarkerAndReason) {
  struct Case {
    const char* name;
    bool init_update;
    bool program_exists;
    const char* remark01;
    int reason;
  } cases[] = {
      {"first update", true, false, "INIT", 1},
      {"executable missing", false, false, "INIT", 2},
      {"neither", false, true, "", 0},
  };
  // The same run is reused. The "neither" row follows reason 2 and expects 0, which shows that
  // every R102 build resets InitReason. The reason digit is also the last byte of REMARK_03.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    run->config.UpdateDefaultInfo.INIT_UPDATE = c.init_update;
    run->config.CurProgramPath = c.program_exists ? kProgramPath : "C:\\Morvalen\\gone.exe";
    std::string telegram = Build(-102);
    EXPECT_EQ(common::Trim(Field(telegram, "REMARK_01")), c.remark01);
    EXPECT_EQ(run->InitReason, c.reason);
    EXPECT_EQ(Field(telegram, "REMARK_03").back(), '0' + c.reason);
  }
}

// LinkCode appears in SCRIPT_ID only as a positive number, trimmed and without leading zeros.
// Empty, zero, negative or non-numeric values leave the field blank.
TEST_F(RequestTest, LinkNumber) {
  struct Case {
    const char* link_code;
    const char* script_id;
  } cases[] = {{"", ""}, {"0", ""}, {"-3", ""}, {"abc", ""}, {" 7 ", "7"}, {"007", "7"}, {"123456", "123456"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link_code);
    run->config.LinkCode = c.link_code;
    EXPECT_EQ(common::Trim(Field(Build(-102), "SCRIPT_ID")), c.script_id);
  }
}

constexpr const char* kConfigIni = "C:\\Morvalen\\Update\\UpdateConfig.ini";

// REMARK_02 is positional. In the second build, switch code 4 is the single digit at index 6, and
// the ten-character temporary number fills indices 7 to 16. In the first build, the value with its
// blanks trimmed has nine characters and is replaced by ten zeros.
TEST_F(RequestTest, InstallationFlags) {
  run->config.UpdateCodeFromVtr = true;
  run->config.UpdateCodeFromCompany = true;
  files.Put("C:\\Morvalen\\vardo2.exe", "");
  files.Put("C:\\Morvalen\\tuvik2.exe", "");
  files.Put(kConfigIni, "[UpdateInfo]\r\nTemporaryNo= 123456789 \r\n");
  EXPECT_EQ(Field(Build(-102), "REMARK_02"), "11011100000000000000")
      << "a temporary number of 9 characters is sent as ten zeros";

  run->config.UpdateCodeFromVtr = false;
  run->config.UpdateSwitchCode = 4;
  files.Put(kConfigIni, "[UpdateInfo]\r\nTemporaryNo=0123456789\r\n");
  files.Put("C:\\Morvalen\\Kiosk\\Brantel\\Kiosk_Brantel.exe", "");
  files.Put("C:\\Morvalen\\ToolBar\\MorvalenZadizi.exe", "");
  EXPECT_EQ(Field(Build(-102), "REMARK_02"), "21011140123456789101");
}

// Code 12 needs two characters where the flag string holds one digit, so REMARK_02 overflows. The
// result is CW120 at offset 50 and no ETX at the end.
TEST_F(RequestTest, TwoDigitSwitchCodeOverflowsTheFlags) {
  run->config.UpdateSwitchCode = 12;
  std::string telegram = Build(-102);
  EXPECT_NE(telegram.back(), '\x03');
  EXPECT_EQ(telegram.substr(50, 5), "CW120");
}

// REMARK_03 is the reason digit ('0' here) followed by at most 19 identity characters. Switch
// codes 0 and 3 read the sub-mall id, while 1 and 2 read the business number without hyphens or
// blanks. An empty or non-numeric business number gives "0000000009", and switch 2 with that
// settings file missing gives ten zeros.
TEST_F(RequestTest, IdentityReported) {
  constexpr const char* kTessarin = "C:\\Morvalen\\Tessarin.ini";
  constexpr const char* kSelvane = "C:\\Morvalen\\Update\\Selvane.ini";
  struct Case {
    const char* name;
    int switch_code;
    const char* tessarin;  // nullptr: file missing
    const char* selvane;
    const char* identity;
  } cases[] = {
      {"sub-mall id, first 19", 0, "[VtrInfo]\r\nVTR_SKP_SUBMALL_ID=ABCDEFGHIJKLMNOPQRSTUVWXYZ\r\n", nullptr,
       "ABCDEFGHIJKLMNOPQRS"},
      {"no sibling settings", 0, nullptr, nullptr, ""},
      {"sibling settings without the key", 3, "[VtrInfo]\r\n", nullptr, ""},
      {"business number without hyphens", 1, nullptr, "[CustomerInfo]\r\nbusiness_number= 123-45-67890 \r\n",
       "1234567890"},
      {"business number not a number", 2, nullptr, "[CustomerInfo]\r\nbusiness_number=12A45\r\n", "0000000009"},
      {"business number empty", 1, nullptr, "[CustomerInfo]\r\nbusiness_number=\r\n", "0000000009"},
      {"business number long", 1, nullptr, "[CustomerInfo]\r\nbusiness_number=12345678901234567890123\r\n",
       "1234567890123456789"},
      {"service client settings missing", 2, "[VtrInfo]\r\nVTR_SKP_SUBMALL_ID=X\r\n", nullptr, "0000000000"},
  };
  // Each row gets its own file system, so the settings files of earlier rows are gone. The program
  // file is put again to keep the reason digit at 0.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryFiles disk;
    disk.Put(kProgramPath, "MZ");
    if (c.tessarin) disk.Put(kTessarin, c.tessarin);
    if (c.selvane) disk.Put(kSelvane, c.selvane);
    run->config.UpdateSwitchCode = c.switch_code;
    RequestEnvironment environment{disk, system, log};
    ASSERT_EQ(CreateRequestMsg(*run, environment, 0, -102), 1);
    std::string telegram(run->RequestBuffer.begin(), run->RequestBuffer.end());
    EXPECT_EQ(common::Trim(Field(telegram, "REMARK_03")), "0" + std::string(c.identity));
  }
}

// --- Tollink builds the same telegrams with its own differences ---

TEST_F(RequestTest, TollinkUpdateInformationRequest) {
  // In this variant, INIT_UPDATE and a missing executable do not mark INIT, and InitReason stays
  // 0. UPDATE_ID is built as one digit from ExecParam2 ('1'), then the current connect count in
  // two digits (00), then the reconnect count in two digits (20), giving 10020.
  UseTollink();
  run->config.UpdateDefaultInfo.INIT_UPDATE = true;  // not Tollink's marker
  run->config.CurProgramPath = "C:\\Morvalen\\Update\\Tollex.exe";  // missing: no INIT in Tollink
  run->config.LinkCode = "7";
  run->config.ExecParam2 = "1";
  run->ConnectedNowConnectCount = 0;
  run->ConnectedReConnectCount = 20;
  // The terminal id is cut to its first 19 characters after the reason digit.
  files.Put("C:\\Morvalen\\Tessarin.ini", "[ComInfo]\r\nTermId_V10=T1234567890123456789XYZ\r\n");
  std::string telegram = Build(-102);
  EXPECT_EQ(Field(telegram, "REMARK_01"), std::string(20, ' '));
  EXPECT_EQ(run->InitReason, 0);
  EXPECT_EQ(Field(telegram, "UPDATE_ID"), "       10020");
  EXPECT_EQ(Field(telegram, "SCRIPT_ID"), std::string(12, ' '));
  EXPECT_EQ(Field(telegram, "REMARK_02"), "00010000000000000000") << "Tollex.exe is missing";
  EXPECT_EQ(Field(telegram, "REMARK_03"), "0T123456789012345678");

  // INIT_SYSTEM sets the INIT marker and reason 1. A non-numeric ExecParam2 ('x') becomes 0, so
  // the counts 3 and 20 give 00320. With the settings file removed, the identity becomes 19 zeros.
  run->config.UpdateDefaultInfo.INIT_SYSTEM = true;
  run->config.ExecParam2 = "x";
  run->ConnectedNowConnectCount = 3;
  files.Put("C:\\Morvalen\\Update\\Tollex.exe", "MZ");
  files.RemoveFile("C:\\Morvalen\\Tessarin.ini");
  telegram = Build(-102);
  EXPECT_EQ(Field(telegram, "REMARK_01"), std::string(16, ' ') + "INIT");
  EXPECT_EQ(run->InitReason, 1);
  EXPECT_EQ(Field(telegram, "UPDATE_ID"), "       00320");
  EXPECT_EQ(Field(telegram, "REMARK_02"), "00010100000000000000");
  EXPECT_EQ(Field(telegram, "REMARK_03"), "10000000000000000000");
}

// In this variant, switch code 2 leaves the success code unless the version is empty. A
// continuation code of CW149 is not copied, so a stopped update reports CW145.
TEST_F(RequestTest, TollinkResultCodes) {
  struct Case {
    const char* name;
    int msg_no;
    std::function<void(UpdateRun&)> setup;
    const char* code;
  } cases[] = {
      {"R102 switch 1", -102, [](UpdateRun& r) { r.config.UpdateSwitchCode = 1; }, "CW126"},
      {"R102 switch 2 is no inquiry", -102, [](UpdateRun& r) { r.config.UpdateSwitchCode = 2; }, "CW121"},
      {"R102 switch 2 without version", -102,
       [](UpdateRun& r) { r.config.UpdateSwitchCode = 2; r.config.CurProgramVersion = ""; }, "CW125"},
      {"R104 no skip rule", -104,
       [](UpdateRun& r) { Slot(r).UpdateContinue = true; Slot(r).UpdateContinueCode = "CW149"; }, "CW145"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto fresh = std::make_unique<UpdateRun>();
    fresh->config = run->config;
    fresh->config.variant = common::ProgramVariant::kTollink;
    fresh->config.CurProgramCode = 0;
    c.setup(*fresh);
    ASSERT_EQ(CreateRequestMsg(*fresh, env, 0, c.msg_no), 1);
    // The result code is read at raw offset 50.
    EXPECT_EQ(std::string(fresh->RequestBuffer.begin() + 50, fresh->RequestBuffer.begin() + 55), c.code);
  }
}

// Even with UPDATE_GET_CODE set, this variant leaves SCRIPT_ID blank in R104.
TEST_F(RequestTest, TollinkResultReportHasNoUploadSelector) {
  UseTollink();
  run->UpdateListInfo[0].UPDATE_GET_CODE = "0100";
  EXPECT_EQ(Field(Build(-104), "SCRIPT_ID"), std::string(12, ' '));
}

}  // namespace
}  // namespace morvalen::protocol
