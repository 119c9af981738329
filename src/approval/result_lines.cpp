/*
 * Builds the ANSI lines the main window shows when a transaction outcome cannot be presented
 * normally: an unreadable answer, each automatic cancellation outcome, and the notice of
 * cancellations still pending or set aside. It also gives each transaction type's message type and
 * trims blanks.
 */
#include "approval/result_lines.h"

#include "approval/auto_cancellation.h"
#include "approval/response_codes.h"
#include "approval/terminal_texts.h"

namespace morvalen::approval {

std::string_view MessageTypeOf(TransactionType type) {
  switch (type) {
    case TransactionType::kApproval: return "0500";
    case TransactionType::kCancellation: return "0600";
    case TransactionType::kBalanceInquiry: return "0700";
  }
  // Reached only for a value outside the enumeration; it falls back to the approval message type.
  return "0500";
}

std::string TrimBlanks(std::string_view text) {
  // Trims spaces only. An empty or all-blank text gives an empty string; for "  AB " first is 2
  // and last is 3, giving "AB".
  size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

std::vector<std::string> UnreadableResultLines(TransactionType type) {
  // Any type other than approval or cancellation gets the balance inquiry header.
  std::string_view header = type == TransactionType::kApproval       ? "승인요청의 결과를 확인할 수 없습니다"
                            : type == TransactionType::kCancellation ? "취소요청의 결과를 확인할 수 없습니다"
                                                                     : "잔액조회의 결과를 확인할 수 없습니다";
  return {Ansi(header), Ansi("응답메세지 : ") + Ansi(text::kUnreadableResponse)};
}

std::vector<std::string> CancellationResultLines(const CancellationOutcome& outcome) {
  using Kind = CancellationOutcome::Kind;
  const TransactionFields& answer = outcome.answer;
  // After its last try it is no longer sent again: a person settles it.
  const std::string kept = outcome.set_aside ? Ansi("세 번 보내도 확인되지 않아 보류합니다: 관리자 확인 필요")
                                             : Ansi("승인이 남아 있을 수 있어 확인될 때까지 다시 보냅니다");
  // A not-standing outcome shows the table's text for the code, while a refusal shows the server's
  // own message. Refused and unknown outcomes both end with the line saying whether the
  // cancellation is resent or set aside.
  switch (outcome.kind) {
    case Kind::kCancelled:
      return {Ansi("자동취소가 정상처리 되었습니다"), Ansi("취소금액   : ") + FormatWon(answer.Amount)};
    case Kind::kNotStanding:
      return {Ansi("자동취소 확인: 남아 있는 승인이 없습니다"), Ansi("응답코드   : ") + answer.RespCode,
              Ansi("응답메세지 : ") + ResponseCodeText(answer.RespCode)};
    case Kind::kRefused:
      return {Ansi("자동취소가 거절 되었습니다"), Ansi("거절코드   : ") + answer.RespCode,
              Ansi("거절메세지 : ") + answer.MessageText, kept};
    case Kind::kUnknown:
      break;
  }
  // Any reason other than unreachable or no answer is reported as an undecodable answer.
  std::string_view why = outcome.why == CancellationOutcome::Why::kUnreachable ? "서버에 연결할 수 없음"
                         : outcome.why == CancellationOutcome::Why::kNoAnswer  ? "응답 없음"
                                                                               : "응답전문 해독 불가";
  return {Ansi("자동취소 결과를 확인할 수 없습니다"), Ansi("사유       : ") + Ansi(why), kept};
}

std::string PendingNoticeText(size_t pending, size_t set_aside) {
  const std::string waiting = Ansi("확인되지 않은 자동취소 ") + std::to_string(pending) + Ansi("건");
  const std::string aside = std::to_string(set_aside) + Ansi("건: 관리자 확인 필요");
  // With nothing set aside, (0, 0) gives an empty string and (3, 0) gives the waiting count with
  // the resend note.
  if (set_aside == 0) return pending == 0 ? std::string() : waiting + Ansi(": 다음 승인 전에 다시 보냅니다");
  // Both in the band's one line: the short form.
  if (pending > 0) return waiting + Ansi(" / 보류 ") + aside;
  return Ansi("보류된 자동취소 ") + aside;
}

}  // namespace morvalen::approval
