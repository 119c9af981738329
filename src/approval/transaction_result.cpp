/*
 * Builds the result-list lines and the receipt data from a transaction answer. Each line is a
 * fixed ANSI label followed by the answer's field, either as padded or passed through FormatWon.
 * RespCode decides acceptance; the type picks the lines. A rejected approval shows the code
 * table's text, and the other rejections show the server's message. A balance inquiry takes its
 * per-program amounts from the separate breakdown.
 */
#include "approval/transaction_result.h"

#include <algorithm>

#include "approval/response_codes.h"
#include "approval/terminal_texts.h"
#include "common/ansi_text.h"

namespace morvalen::approval {

using common::AnsiLeft;

namespace {

// Strips spaces only, not tabs; all blanks give "".
std::string Trim(std::string_view text) {
  size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

// Empty text counts as not all digits.
bool AllDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The six lines of an accepted approval or cancellation.
void AddCardHolderLines(std::vector<std::string>& lines, const TransactionFields& f) {
  // Approval number and names go in with their telegram padding; only the three amounts are
  // formatted.
  lines.push_back(Ansi("승인번호   : ") + f.ApprovalNo);
  lines.push_back(Ansi("학생이름   : ") + f.StudentName);
  lines.push_back(Ansi("학교명     : ") + f.SchoolName);
  lines.push_back(Ansi("월지원금액 : ") + FormatWon(f.MonthSupport));
  lines.push_back(Ansi("월사용금액 : ") + FormatWon(f.MonthUsed));
  lines.push_back(Ansi("월잔여금액 : ") + FormatWon(f.MonthRemain));
}

// Shows the server's own MessageText, unlike a rejected approval, which looks its code up in the
// table.
void AddRejection(std::vector<std::string>& lines, const char* first, const TransactionFields& f) {
  lines.push_back(Ansi(first));
  lines.push_back(Ansi("거절코드   : ") + f.RespCode);
  lines.push_back(Ansi("거절메세지 : ") + f.MessageText);
}

}  // namespace

std::string FormatWon(std::string_view digits) {
  // Example "0000012000": trimmed, all digits; the first non-zero is at 5, so "12000" remains; at
  // = 5 puts a comma at 2, giving "12,000".
  std::string text = Trim(digits);
  // Blank input stays "" and "12a" comes back as it is.
  if (!AllDigits(text)) return text;
  // For "000000000" find_first_not_of gives npos, and min with size - 1 = 8 erases eight zeros,
  // leaving "0".
  text.erase(0, std::min(text.find_first_not_of('0'), text.size() - 1));  // keep one "0"
  // Commas go in from the right: "1234567" becomes "1234,567" at at = 7, then "1,234,567" at at =
  // 4, and at = 1 ends the loop.
  for (size_t at = text.size(); at > 3; at -= 3) text.insert(at - 3, ",");
  return text;
}

std::string FormatTranTime(std::string_view hhmmss) {
  if (hhmmss.size() != 6 || !AllDigits(hhmmss)) return std::string(hhmmss);
  std::string hour(hhmmss.substr(0, 2));
  // Only the first zero of the hour is dropped, so "000512" becomes "0:05:12".
  if (hour[0] == '0') hour.erase(0, 1);
  return hour + ":" + std::string(hhmmss.substr(2, 2)) + ":" + std::string(hhmmss.substr(4, 2));
}

std::vector<std::string> ResultLines(TransactionType type, const TransactionFields& f, const BalanceBreakdown& b) {
  const bool accepted = f.RespCode == kAcceptedCode;
  std::vector<std::string> lines;
  switch (type) {
    case TransactionType::kApproval:
      if (accepted) {
        lines.push_back(Ansi("승인요청이 정상처리 되었습니다"));
        AddCardHolderLines(lines, f);
      } else {
        lines.push_back(Ansi("승인요청이 거절 되었습니다."));
        // The code and its table text; a code missing from the table shows an empty text after the
        // label.
        lines.push_back(Ansi("응답코드   : ") + f.RespCode);
        lines.push_back(Ansi("응답메세지 : ") + ResponseCodeText(f.RespCode));
      }
      break;
    case TransactionType::kCancellation:
      if (accepted) {
        lines.push_back(Ansi("취소요청이 정상처리 되었습니다"));
        AddCardHolderLines(lines, f);
      } else {
        AddRejection(lines, "취소요청이 거절 되었습니다", f);
      }
      break;
    case TransactionType::kBalanceInquiry:
      if (accepted) {
        lines.push_back(Ansi("잔액조회가 정상처리 되었습니다"));
        lines.push_back(Ansi("학생이름   : ") + f.StudentName);
        lines.push_back(Ansi("학교명     : ") + f.SchoolName);
        lines.push_back(Ansi("월지원금액 : ") + FormatWon(f.MonthSupport));
        // Here the used and remaining amounts come from the breakdown, split into therapy and
        // after-school, rather than from MonthUsed and MonthRemain.
        lines.push_back(Ansi("치료지원 월사용금액 : ") + FormatWon(b.therapy_used));
        lines.push_back(Ansi("치료지원 월잔여금액 : ") + FormatWon(b.therapy_remain));
        lines.push_back(Ansi("방과후 월사용금액 :  ") + FormatWon(b.after_school_used));
        lines.push_back(Ansi("방과후 월잔여금액 :  ") + FormatWon(b.after_school_remain));
      } else {
        AddRejection(lines, "잔액조회가 거절 되었습니다", f);
      }
      break;
  }
  return lines;
}

bool HasReceipt(TransactionType type, const TransactionFields& response) {
  // Balance inquiries never get a receipt; approvals and cancellations only when accepted.
  return type != TransactionType::kBalanceInquiry && response.RespCode == kAcceptedCode;
}

ReceiptData MakeReceiptData(TransactionType type, const TransactionFields& f, std::string_view therapy_area,
                            std::string_view teacher) {
  ReceiptData r;
  r.kind = Ansi(type == TransactionType::kCancellation ? "카드 취소" : "카드 승인");
  // Only the first 16 bytes, so the trailing padding of CardData is left off.
  r.card_number = AnsiLeft(f.CardData, 16);
  r.date_time = f.TranDate + "  " + FormatTranTime(f.TranTime);
  r.approval_no = Trim(f.ApprovalNo);
  r.amount = FormatWon(f.Amount);
  r.remaining = FormatWon(f.MonthRemain);
  r.therapy_area = Trim(therapy_area);
  r.teacher = Trim(teacher);
  return r;
}

}  // namespace morvalen::approval
