/*
 * Builds two 4096-entry tables of result texts, one for client codes and one for server codes,
 * converted from UTF-8 to the ANSI code page on the first lookup. Each group fills up to sixteen
 * slots at group * 16 + outcome: outcome 1 gets the success text, and other outcomes get the
 * failure text joined to their suffix. Slots without a suffix stay empty, so those codes find
 * nothing. A lookup checks the two letters, reads the last three characters as a hex index and
 * returns that slot's text.
 */
#include "protocol/result_texts.h"

#include <array>
#include <vector>

#include "platform/text_codec.h"

namespace morvalen::protocol {
namespace {

// A group of codes: the second and fourth character of the message type.
// The success code carries the group text alone; every other code with a
// suffix carries failure text + " - " + suffix.
struct GroupSource {
  // This matches the code's two middle digits, so group 0x12 fills indices 0x120 to 0x12F.
  int group;  // 0x11, 0x12, ...
  const char* success;
  const char* failure;
  // suffix[1] is never read, because outcome 1 takes the success text; positions missing from a
  // shorter initialiser are nullptr.
  std::array<const char*, 16> suffix;  // by outcome digit; nullptr: no text
};

// These suffixes are shared by several groups, so each text is written once and reads the same in
// every group.
constexpr const char* kBuildError = "전문 생성 에러";
constexpr const char* kUpdateCode = "업데이트 코드 에러";
constexpr const char* kDeviceCode = "관리코드 에러";
constexpr const char* kProgramCode = "프로그램 코드 에러";
constexpr const char* kDatabase = "데이터베이스 에러";

// Texts in UTF-8, as written in this source file.
const std::array<GroupSource, 8> kClientGroups{{
    {0x11, "관리코드 요청", "관리코드 요청",
     {kBuildError, nullptr, "시리얼번호 참조 에러", "IP주소 참조 에러", "Window버전 참조 에러"}},
    {0x12, "업데이트 정보 요청", "업데이트 정보 요청",
     {kBuildError, nullptr, kUpdateCode, kDeviceCode, kProgramCode, "프로그램 버전 참조 에러",
      "단순 정보 조회"}},
    {0x13, "업데이트 진행 요청", "업데이트 진행 요청",
     {kBuildError, nullptr, kUpdateCode, kDeviceCode, kProgramCode}},
    {0x14, "업데이트 결과 전송", "업데이트 결과 전송",
     {kBuildError, nullptr, kUpdateCode, kDeviceCode, kProgramCode, "업데이트 진행 불가 에러",
      "파일 다운로드 에러", "최신버전 사용중", "업데이트 미설정", "업데이트 진행 중지"}},
    {0x22, "스크립트 정보 요청", "스크립트 정보 요청",
     {kBuildError, nullptr, kUpdateCode, kDeviceCode, kProgramCode}},
    {0x23, "스크립트 진행 요청", "스크립트 진행 요청",
     {kBuildError, nullptr, kUpdateCode, kDeviceCode, kProgramCode}},
    {0x24, "스크립트 결과 전송", "스크립트 결과 전송",
     {kBuildError, nullptr, kUpdateCode, kDeviceCode, kProgramCode, "스크립트 진행 불가 에러",
      "파일 다운로드 에러", "스크립트 미설정", "최신파일 사용중"}},
    {0x31, "업데이트 통신 완료", "업데이트 통신 실패",
     {kBuildError, nullptr, "서버 연결 에러", "프로세스 에러", kUpdateCode, "업데이트 프로그램 에러",
      nullptr, nullptr, nullptr, nullptr, "전문타입 불일치 에러", nullptr, nullptr, nullptr, nullptr,
      kDatabase}},
}};

// Server group 0x31 lists only a build-error suffix, so only SW310 and SW311 get texts.
const std::array<GroupSource, 8> kServerGroups{{
    {0x11, "관리코드 응답", "관리코드 응답",
     {kBuildError, nullptr, kUpdateCode, kProgramCode, "관리코드 생성 에러", nullptr, nullptr, nullptr,
      nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, kDatabase}},
    {0x12, "업데이트 정보 응답", "업데이트 정보 응답",
     {kBuildError, nullptr, kUpdateCode, kProgramCode, "업데이트 ID 미확인 에러", "서버 파일 경로 에러",
      "클라이언트 저장 경로 에러", "업데이트 사용 금지 에러", "업데이트 미설정", "최신버전 사용중",
      "단순 정보 조회", nullptr, nullptr, nullptr, nullptr, kDatabase}},
    {0x13, "업데이트 파일 전송", "업데이트 파일 전송",
     {kBuildError, nullptr, kUpdateCode, kProgramCode, "업데이트 ID 미확인 에러", "서버 파일 경로 에러",
      "클라이언트 저장 경로 에러", "업데이트 사용 금지 에러", "업데이트 미설정", nullptr, nullptr,
      nullptr, nullptr, nullptr, nullptr, kDatabase}},
    {0x14, "업데이트 결과 응답", "업데이트 결과 응답",
     {kBuildError, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
      nullptr, nullptr, nullptr, nullptr, nullptr, kDatabase}},
    {0x22, "스크립트 정보 응답", "스크립트 정보 응답",
     {kBuildError, nullptr, kUpdateCode, kProgramCode, "스크립트 사용 금지 에러", "최신설정 적용중",
      "최신파일 사용중", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
      kDatabase}},
    {0x23, "스크립트 파일 전송", "스크립트 파일 전송",
     {kBuildError, nullptr, kUpdateCode, kProgramCode, nullptr, nullptr, nullptr, nullptr, nullptr,
      nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, kDatabase}},
    {0x24, "스크립트 결과 응답", "스크립트 결과 응답",
     {kBuildError, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
      nullptr, nullptr, nullptr, nullptr, nullptr, kDatabase}},
    {0x31, "업데이트 통신 완료 응답", "업데이트 통신 완료 응답", {kBuildError}},
}};

// One table in the ANSI code page, indexed by the three hex digits.
using AnsiTable = std::vector<std::optional<std::string>>;

// 0x1000 slots cover every index that three hex digits can form, so no parsed code can index past
// the end.
AnsiTable BuildTable(const std::array<GroupSource, 8>& groups) {
  AnsiTable table(0x1000);
  for (const GroupSource& group : groups) {
    for (int outcome = 0; outcome < 16; ++outcome) {
      std::string utf8;
      // Outcome 1 always takes the success text, whatever its suffix slot holds.
      if (outcome == 1) {
        utf8 = group.success;
      } else if (group.suffix[outcome] != nullptr) {
        utf8 = std::string(group.failure) + " - " + group.suffix[outcome];
      } else {
        continue;
      }
      // For group 0x31 and outcome 0xA: 0x31 * 16 + 10 = 794 = 0x31A, the same index that parsing
      // "31A" gives.
      table[group.group * 16 + outcome] = platform::Utf8ToAnsi(utf8);
    }
  }
  return table;
}

// Both letter cases are accepted, so "SW12f" and "SW12F" reach the same slot; -1 marks any other
// character.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

std::optional<ResultText> LookupResultText(std::string_view code) {
  // Converted once, on first use, from the UTF-8 of this source file.
  static const AnsiTable client = BuildTable(kClientGroups);
  // Both tables are built on the first call, even when only one origin is asked for.
  static const AnsiTable server = BuildTable(kServerGroups);

  // The length check means exactly three digits reach the parse, which keeps the index below
  // 0x1000. The letters must match exactly: "cw31a" and "Sw121" find nothing.
  if (code.size() != 5 || code[1] != 'W') return std::nullopt;
  const AnsiTable* table = code[0] == 'C' ? &client : code[0] == 'S' ? &server : nullptr;
  if (table == nullptr) return std::nullopt;
  int index = 0;
  // Each digit shifts the index left by one hex place: "31A" gives 3 * 256 + 1 * 16 + 10 = 794.
  for (char c : code.substr(2)) {
    int digit = HexDigit(c);
    if (digit < 0) return std::nullopt;
    index = index * 16 + digit;
  }
  const std::optional<std::string>& text = (*table)[index];
  if (!text) return std::nullopt;
  // Success is read from the low hex digit, so only outcome 1 counts; this matches where
  // BuildTable put the success text.
  return ResultText{*text, (index & 0xF) == 1};
}

}  // namespace morvalen::protocol
