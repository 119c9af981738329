/*
 * Tests the result-code tables through CreateResultMsg and LookupResultText. All 256 codes that
 * the eight groups span on both sides are tried, and each must give its expected text or none. The
 * letter and digit parsing rules get separate cases. The stored texts must be bytes in the ANSI
 * code page. Expected texts are kept in UTF-8, and the output is converted back before comparing.
 */
#include "protocol/result_texts.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>

#include "platform/text_codec.h"
#include "protocol/message_functions.h"
#include "protocol/testing/recording_log.h"

namespace morvalen::protocol {
namespace {

// Every code that has a text, as the report and the log show it.
const std::map<std::string, std::string> kTexts = {
    {"CW110", "관리코드 요청 - 전문 생성 에러"},
    {"CW111", "관리코드 요청"},
    {"CW112", "관리코드 요청 - 시리얼번호 참조 에러"},
    {"CW113", "관리코드 요청 - IP주소 참조 에러"},
    {"CW114", "관리코드 요청 - Window버전 참조 에러"},
    {"CW120", "업데이트 정보 요청 - 전문 생성 에러"},
    {"CW121", "업데이트 정보 요청"},
    {"CW122", "업데이트 정보 요청 - 업데이트 코드 에러"},
    {"CW123", "업데이트 정보 요청 - 관리코드 에러"},
    {"CW124", "업데이트 정보 요청 - 프로그램 코드 에러"},
    {"CW125", "업데이트 정보 요청 - 프로그램 버전 참조 에러"},
    {"CW126", "업데이트 정보 요청 - 단순 정보 조회"},
    {"CW130", "업데이트 진행 요청 - 전문 생성 에러"},
    {"CW131", "업데이트 진행 요청"},
    {"CW132", "업데이트 진행 요청 - 업데이트 코드 에러"},
    {"CW133", "업데이트 진행 요청 - 관리코드 에러"},
    {"CW134", "업데이트 진행 요청 - 프로그램 코드 에러"},
    {"CW140", "업데이트 결과 전송 - 전문 생성 에러"},
    {"CW141", "업데이트 결과 전송"},
    {"CW142", "업데이트 결과 전송 - 업데이트 코드 에러"},
    {"CW143", "업데이트 결과 전송 - 관리코드 에러"},
    {"CW144", "업데이트 결과 전송 - 프로그램 코드 에러"},
    {"CW145", "업데이트 결과 전송 - 업데이트 진행 불가 에러"},
    {"CW146", "업데이트 결과 전송 - 파일 다운로드 에러"},
    {"CW147", "업데이트 결과 전송 - 최신버전 사용중"},
    {"CW148", "업데이트 결과 전송 - 업데이트 미설정"},
    {"CW149", "업데이트 결과 전송 - 업데이트 진행 중지"},
    {"CW220", "스크립트 정보 요청 - 전문 생성 에러"},
    {"CW221", "스크립트 정보 요청"},
    {"CW222", "스크립트 정보 요청 - 업데이트 코드 에러"},
    {"CW223", "스크립트 정보 요청 - 관리코드 에러"},
    {"CW224", "스크립트 정보 요청 - 프로그램 코드 에러"},
    {"CW230", "스크립트 진행 요청 - 전문 생성 에러"},
    {"CW231", "스크립트 진행 요청"},
    {"CW232", "스크립트 진행 요청 - 업데이트 코드 에러"},
    {"CW233", "스크립트 진행 요청 - 관리코드 에러"},
    {"CW234", "스크립트 진행 요청 - 프로그램 코드 에러"},
    {"CW240", "스크립트 결과 전송 - 전문 생성 에러"},
    {"CW241", "스크립트 결과 전송"},
    {"CW242", "스크립트 결과 전송 - 업데이트 코드 에러"},
    {"CW243", "스크립트 결과 전송 - 관리코드 에러"},
    {"CW244", "스크립트 결과 전송 - 프로그램 코드 에러"},
    {"CW245", "스크립트 결과 전송 - 스크립트 진행 불가 에러"},
    {"CW246", "스크립트 결과 전송 - 파일 다운로드 에러"},
    {"CW247", "스크립트 결과 전송 - 스크립트 미설정"},
    {"CW248", "스크립트 결과 전송 - 최신파일 사용중"},
    {"CW310", "업데이트 통신 실패 - 전문 생성 에러"},
    {"CW311", "업데이트 통신 완료"},
    {"CW312", "업데이트 통신 실패 - 서버 연결 에러"},
    {"CW313", "업데이트 통신 실패 - 프로세스 에러"},
    {"CW314", "업데이트 통신 실패 - 업데이트 코드 에러"},
    {"CW315", "업데이트 통신 실패 - 업데이트 프로그램 에러"},
    {"CW31A", "업데이트 통신 실패 - 전문타입 불일치 에러"},
    {"CW31F", "업데이트 통신 실패 - 데이터베이스 에러"},
    {"SW110", "관리코드 응답 - 전문 생성 에러"},
    {"SW111", "관리코드 응답"},
    {"SW112", "관리코드 응답 - 업데이트 코드 에러"},
    {"SW113", "관리코드 응답 - 프로그램 코드 에러"},
    {"SW114", "관리코드 응답 - 관리코드 생성 에러"},
    {"SW11F", "관리코드 응답 - 데이터베이스 에러"},
    {"SW120", "업데이트 정보 응답 - 전문 생성 에러"},
    {"SW121", "업데이트 정보 응답"},
    {"SW122", "업데이트 정보 응답 - 업데이트 코드 에러"},
    {"SW123", "업데이트 정보 응답 - 프로그램 코드 에러"},
    {"SW124", "업데이트 정보 응답 - 업데이트 ID 미확인 에러"},
    {"SW125", "업데이트 정보 응답 - 서버 파일 경로 에러"},
    {"SW126", "업데이트 정보 응답 - 클라이언트 저장 경로 에러"},
    {"SW127", "업데이트 정보 응답 - 업데이트 사용 금지 에러"},
    {"SW128", "업데이트 정보 응답 - 업데이트 미설정"},
    {"SW129", "업데이트 정보 응답 - 최신버전 사용중"},
    {"SW12A", "업데이트 정보 응답 - 단순 정보 조회"},
    {"SW12F", "업데이트 정보 응답 - 데이터베이스 에러"},
    {"SW130", "업데이트 파일 전송 - 전문 생성 에러"},
    {"SW131", "업데이트 파일 전송"},
    {"SW132", "업데이트 파일 전송 - 업데이트 코드 에러"},
    {"SW133", "업데이트 파일 전송 - 프로그램 코드 에러"},
    {"SW134", "업데이트 파일 전송 - 업데이트 ID 미확인 에러"},
    {"SW135", "업데이트 파일 전송 - 서버 파일 경로 에러"},
    {"SW136", "업데이트 파일 전송 - 클라이언트 저장 경로 에러"},
    {"SW137", "업데이트 파일 전송 - 업데이트 사용 금지 에러"},
    {"SW138", "업데이트 파일 전송 - 업데이트 미설정"},
    {"SW13F", "업데이트 파일 전송 - 데이터베이스 에러"},
    {"SW140", "업데이트 결과 응답 - 전문 생성 에러"},
    {"SW141", "업데이트 결과 응답"},
    {"SW14F", "업데이트 결과 응답 - 데이터베이스 에러"},
    {"SW220", "스크립트 정보 응답 - 전문 생성 에러"},
    {"SW221", "스크립트 정보 응답"},
    {"SW222", "스크립트 정보 응답 - 업데이트 코드 에러"},
    {"SW223", "스크립트 정보 응답 - 프로그램 코드 에러"},
    {"SW224", "스크립트 정보 응답 - 스크립트 사용 금지 에러"},
    {"SW225", "스크립트 정보 응답 - 최신설정 적용중"},
    {"SW226", "스크립트 정보 응답 - 최신파일 사용중"},
    {"SW22F", "스크립트 정보 응답 - 데이터베이스 에러"},
    {"SW230", "스크립트 파일 전송 - 전문 생성 에러"},
    {"SW231", "스크립트 파일 전송"},
    {"SW232", "스크립트 파일 전송 - 업데이트 코드 에러"},
    {"SW233", "스크립트 파일 전송 - 프로그램 코드 에러"},
    {"SW23F", "스크립트 파일 전송 - 데이터베이스 에러"},
    {"SW240", "스크립트 결과 응답 - 전문 생성 에러"},
    {"SW241", "스크립트 결과 응답"},
    {"SW24F", "스크립트 결과 응답 - 데이터베이스 에러"},
    {"SW310", "업데이트 통신 완료 응답 - 전문 생성 에러"},
    {"SW311", "업데이트 통신 완료 응답"},
};

// Every code of both tables: the eight groups, sixteen outcomes each.
TEST(ResultTextTest, EveryCodeOfBothTables) {
  testing::RecordingLog log;
  int with_text = 0;
  int successes = 0;
  for (const char* origin : {"CW", "SW"}) {
    for (int group : {0x11, 0x12, 0x13, 0x14, 0x22, 0x23, 0x24, 0x31}) {
      for (int outcome = 0; outcome < 16; ++outcome) {
        char code[8];
        // This builds codes such as "CW31A": %02X writes the group's two uppercase digits and %X
        // the outcome. code[8] holds the five characters plus the terminator.
        std::snprintf(code, sizeof code, "%s%02X%X", origin, group, outcome);
        auto expected = kTexts.find(code);
        // Starting from "stale" shows that the call overwrites text: a code without a text must
        // leave it empty, not untouched.
        std::string text = "stale";
        bool success = CreateResultMsg(log, 0, code, text);
        // Only outcome 1 may report success, and every outcome-1 code has a text.
        EXPECT_EQ(success, outcome == 1) << code;
        if (expected == kTexts.end()) {
          // A code missing from kTexts must give an empty text.
          EXPECT_EQ(text, "") << code << " has no text";
        } else {
          EXPECT_EQ(platform::AnsiToUtf8(text), expected->second) << code;
          ++with_text;
        }
        if (success) ++successes;
      }
    }
  }
  // Counting catches kTexts entries the loop never reaches, for example an entry with a mistyped
  // group.
  EXPECT_EQ(with_text, static_cast<int>(kTexts.size()));
  // The count is one success code per group on each of the two sides: 8 groups times 2 sides makes
  // 16.
  EXPECT_EQ(successes, 16);
  // None of the 256 calls, including those for codes without a text, may write a log line.
  EXPECT_TRUE(log.lines.empty());
}

// Every case here expects false: SW12f and CW31a are outcome F and A, and the rest have no text.
// The texts show which codes still parse.
TEST(ResultTextTest, LookupRules) {
  struct Case {
    const char* code;
    bool success;
    const char* text;
  } cases[] = {
      {"SW12f", false, "업데이트 정보 응답 - 데이터베이스 에러"},  // digits in either case
      {"cw31a", false, ""},  // the letters are compared exactly
      {"Sw121", false, ""},
      {"sW121", false, ""},
      {"XW121", false, ""},
      {"CX121", false, ""},
      {"CW12", false, ""},
      {"CW1211", false, ""},
      {"CW12G", false, ""},
      {"CW 21", false, ""},
      {"CW411", false, ""},  // outside the eight groups
      {"CW101", false, ""},
      {"", false, ""},
      {"CW31a", false, "업데이트 통신 실패 - 전문타입 불일치 에러"},
      {"SW31F", false, ""},  // server group 31 has outcomes 0 and 1 only
  };
  testing::RecordingLog log;
  for (const Case& c : cases) {
    std::string text = "stale";
    // The 0 passed here is the same as in the full sweep above.
    EXPECT_EQ(CreateResultMsg(log, 0, c.code, text), c.success) << c.code;
    // An empty expected text also shows that "stale" was cleared.
    EXPECT_EQ(platform::AnsiToUtf8(text), c.text) << c.code;
  }
}

// The raw bytes are compared with Utf8ToAnsi's output, not converted back first, so the stored
// form itself is checked.
TEST(ResultTextTest, TextsAreInTheAnsiCodePage) {
  std::optional<ResultText> found = LookupResultText("CW311");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->text, platform::Utf8ToAnsi("업데이트 통신 완료"));
  EXPECT_TRUE(found->success);
}

}  // namespace
}  // namespace morvalen::protocol
