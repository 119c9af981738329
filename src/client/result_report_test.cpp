/*
 * Compares report text byte for byte against expected text written in UTF-8 and converted to the
 * ANSI code page, as the report's own strings are. The fixture keeps a fresh UpdateRun, and Slot
 * returns a program code's result slot. The cases cover a normal update with a script, a
 * script-only program, continue codes and the error word across programs, runs stopped by CW314,
 * CW315 or another code, and the trailing-break and box helpers.
 */
#include "client/result_report.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/text_codec.h"

namespace morvalen::client {
namespace {

// Converts the UTF-8 literals so that expected values share the report's code page.
std::string Ansi(const char* utf8) { return platform::Utf8ToAnsi(utf8); }

class ResultReportTest : public ::testing::Test {
 protected:
  protocol::TUpdateResultStatus& Slot(int code) { return run->UpdateResultStatus[static_cast<std::size_t>(code)]; }
  // A new run for each test; StoppedRunNamesTheMissingCodeAndItsHint replaces it per case so that
  // no slot state carries over.
  std::unique_ptr<protocol::UpdateRun> run = std::make_unique<protocol::UpdateRun>();
};

TEST_F(ResultReportTest, NormalUpdateAndScriptOfOneProgram) {
  Slot(6).UpdateOn = true;
  Slot(6).ScriptOn = true;
  Slot(6).ScriptIniCount = 2;
  Slot(6).ScriptFileCount = 1;
  Slot(6).UpdateRegOCXSuccess = 1;
  // The padding checks that Head trims the name.
  run->UpdateListInfo[6].UPDATE_MAIN_NAME = " vardo2.exe ";
  run->UpdateListInfo[6].UPDATE_LOCAL_VERS = "1.0.0.1";
  run->UpdateListInfo[6].UPDATE_SERVER_VERS = "1.0.0.2";
  const ResultReport report = ComposeResultReport(*run);
  // The script content line alone lacks the ten blanks, because `done` is appended without them.
  EXPECT_EQ(report.text, Ansi("프로그램 구분 : [06] vardo2.exe          \r\n"
                              "업데이트 결과 : 정상완료          \r\n"
                              "업데이트 내용 : 1.0.0.1 -> 1.0.0.2          \r\n"
                              "스크립트 결과 : 정상완료          \r\n"
                              "스크립트 내용 : Ini(2), File(1)\r\n"
                              "레지스트 등록 : 등록(1), 예외(0), 오류(0)          \r\n\r\n"));
  EXPECT_TRUE(report.shown);
  EXPECT_FALSE(report.update_failed || report.script_failed);
  // After the final "\r\n\r\n" is dropped, the last ten bytes must still be blanks. For a text of
  // size N, substr(N - 14) of the trimmed text is its last ten bytes, the registration line's own
  // blanks.
  EXPECT_EQ(WithoutTrailingBreak(report.text).substr(report.text.size() - 4 - 10), Ansi("          "));
}

TEST_F(ResultReportTest, ScriptOnlyIsHeadedByItsMainFileAndShowsNoDialog) {
  Slot(3).ScriptOn = true;
  // 1234 checks the digit grouping of ByteCount.
  Slot(3).ScriptIniCount = 1234;
  run->ScriptListInfo[3].SCRIPT_MAIN_NAME = "Agent.ini";
  const ResultReport report = ComposeResultReport(*run);
  EXPECT_EQ(report.text, Ansi("프로그램 구분 : [03] Agent.ini          \r\n"
                              "스크립트 결과 : 정상완료          \r\n"
                              "스크립트 내용 : Ini(1,234), File(0)\r\n"
                              "레지스트 등록 : 등록(0), 예외(0), 오류(0)          \r\n\r\n"));
  // A program that ran only its script writes no update block, so `shown` stays false.
  EXPECT_FALSE(report.shown);
}

// The word for error is dropped from a "continue" detail only while nothing has failed.
TEST_F(ResultReportTest, ContinueCasesAndTheErrorWordAcrossPrograms) {
  // Slots are reported in code order: slot 2 is nothing to do while nothing has failed yet, slot 5
  // then fails, and slot 7 comes after that failure.
  Slot(2).UpdateOn = true;
  Slot(2).UpdateContinue = true;
  Slot(2).UpdateContinueCode = "SW129";
  Slot(2).UpdateContinueMsg = Ansi("R102 - 최신 버전 에러 없음");
  Slot(5).UpdateOn = true;
  Slot(5).UpdateContinue = true;
  Slot(5).UpdateContinueCode = "SW140";
  Slot(5).UpdateContinueMsg = Ansi("R102 - 설치 에러");
  Slot(7).UpdateOn = true;
  Slot(7).UpdateContinue = true;
  Slot(7).UpdateContinueCode = "SW128";
  Slot(7).UpdateContinueMsg = Ansi("R102 - 업데이트 에러 없음");
  const ResultReport report = ComposeResultReport(*run);
  // Removing the word leaves both of its neighbouring spaces, hence the double blank in "최신 버전
  // 없음".
  EXPECT_NE(report.text.find(Ansi("업데이트 결과 : 진행사항 없음          \r\n업데이트 내용 : 최신 버전  없음          ")),
            std::string::npos);
  EXPECT_NE(report.text.find(Ansi("업데이트 결과 : 진행불가          \r\n업데이트 내용 : 설치 에러          ")),
            std::string::npos);
  EXPECT_NE(report.text.find(Ansi("업데이트 내용 : 업데이트 에러 없음          ")), std::string::npos);
  EXPECT_TRUE(report.update_failed);
}

TEST_F(ResultReportTest, StoppedRunNamesTheMissingCodeAndItsHint) {
  // Each case gives an error code, a configured program count, an UPDATE_CODE and the expected
  // text. The count of 1 selects the "[00] Tollex.exe" head, and " " trims to empty and shows N/A.
  struct Case {
    const char* code;
    int program_count;
    const char* update_code;
    const char* expected;
  } cases[] = {
      {"CW314", 1, "12345", "프로그램 구분 : [00] Tollex.exe          \r\n업데이트 결과 : 진행불가          \r\n"
                            "업데이트 내용 : 코드 오류          \r\n업데이트 코드 : 12345(5)          \r\n\r\n"
                            "※ 에이전트 또는 고객지원 사업자번호 설정 필요          \r\n\r\n"},
      {"CW314", 0, " ", "프로그램 구분 : N/A          \r\n업데이트 결과 : 진행불가          \r\n"
                        "업데이트 내용 : 코드 오류          \r\n업데이트 코드 : N/A          \r\n\r\n"
                        "※ 에이전트 또는 고객지원 사업자번호 설정 필요          \r\n\r\n"},
      {"CW315", 0, "", "프로그램 구분 : N/A          \r\n업데이트 결과 : 진행불가          \r\n"
                       "업데이트 내용 : 코드 오류          \r\n프로그램 코드 : N/A          \r\n\r\n"
                       "※ 업데이트 프로그램 코드 설정 필요(IniFile)          \r\n\r\n"},
      {"95", 0, "", "프로그램 구분 : N/A          \r\n업데이트 결과 : 진행불가          \r\n"
                    "업데이트 내용 : 코드 오류          \r\n\r\n"},
  };
  for (const Case& c : cases) {
    // A fresh run per case, so the previous case's slot and settings are gone.
    run = std::make_unique<protocol::UpdateRun>();
    run->config.ProgramCount = c.program_count;
    run->UpdateDefaultInfo().UPDATE_CODE = c.update_code;
    // PROGRAM_CODE is set in every case, so CW315's N/A comes only from the zero program count.
    run->UpdateDefaultInfo().PROGRAM_CODE = "00";
    Slot(0).UpdateError = true;
    Slot(0).UpdateErrorCode = c.code;
    Slot(0).UpdateErrorMsg = Ansi("R301 - 코드 오류");
    const ResultReport report = ComposeResultReport(*run);
    EXPECT_EQ(report.text, Ansi(c.expected)) << c.code << " " << c.program_count;
    EXPECT_TRUE(report.update_failed && report.script_failed);
    EXPECT_FALSE(report.shown);
  }
}

TEST(ResultReportText, TrailingBreakAndBoxTexts) {
  EXPECT_EQ(WithoutTrailingBreak("a\r\n\r\n"), "a");
  EXPECT_EQ(WithoutTrailingBreak("a\r\n"), "a");
  // Only one double break is removed, never more.
  EXPECT_EQ(WithoutTrailingBreak("a\r\n\r\n\r\n"), "a\r\n");
  EXPECT_EQ(CompletionBoxText("R"), Ansi("시스템 업데이트가 완료되었습니다.          \r\n\r\nR\r\n\r\n"
                                         "※ 5초 후 자동으로 종료됩니다."));
  EXPECT_EQ(FailureBoxText("R"), Ansi("시스템 업데이트를 진행할 수 없습니다.          \r\n\r\nR"));
  EXPECT_EQ(CompletionBoxCaption(), Ansi("## 타르니아 업데이트 ##"));
}

}  // namespace
}  // namespace morvalen::client
