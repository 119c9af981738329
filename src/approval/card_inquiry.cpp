/*
 * Turns reader text into a card number and an inquiry answer into the main window's lines and kept
 * values.
 */
#include "approval/card_inquiry.h"

#include <algorithm>

#include "approval/response_codes.h"
#include "approval/terminal_texts.h"
#include "approval/transaction_result.h"

namespace morvalen::approval {
namespace {

constexpr size_t kCardNumberWidth = 16;

}  // namespace

std::optional<std::string> CardNumberFromReader(std::string_view typed) {
  if (typed.size() < kCardNumberWidth) return std::nullopt;
  std::string_view number = typed.substr(0, kCardNumberWidth);
  // Bytes after the sixteenth are ignored: "9410123456781234=29…" gives "9410123456781234", while
  // a '=' among the first 16 refuses the read.
  if (!std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
  return std::string(number);
}

std::string BadCardMessage() { return Ansi("카드번호를 정확히 입력해주세요"); }

CardInquiryOutcome ReadCardInquiryOutcome(const TransactionFields& f, const CareEntitlements& entries) {
  CardInquiryOutcome out;
  out.accepted = f.RespCode == kAcceptedCode;
  if (!out.accepted) {
    out.lines = {Ansi("카드정보조회가 거절 되었습니다."), Ansi("응답코드   : ") + f.RespCode,
                 Ansi("응답메세지 : ") + ResponseCodeText(f.RespCode)};
    return out;
  }
  out.lines = {Ansi("카드정보조회가 정상처리 되었습니다."), Ansi("학생이름   : ") + f.StudentName,
               Ansi("학교명     : ") + f.SchoolName, Ansi("월잔여금액 : ") + FormatWon(f.MonthRemain)};
  out.entries = entries;
  // Teacher and amount come from the first entry only; FormatWon turns "100000" into "100,000".
  out.teacher = entries[0].teacher_name;
  out.amount = FormatWon(entries[0].amount);
  return out;
}

}  // namespace morvalen::approval
