#include "approval/result_lines.h"

#include <algorithm>

#include "approval/ansi_text.h"
#include "approval/response_codes.h"
#include "approval/terminal_texts.h"

namespace morvalen::approval {
namespace {

bool AllDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string Line(std::string_view utf8_caption, std::string_view value) { return Ansi(utf8_caption) + std::string(value); }

void AddStudentLines(std::vector<std::string>& lines, const TransactionFields& f) {
  lines.push_back(Line("학생이름   : ", f.StudentName));
  lines.push_back(Line("학교명     : ", f.SchoolName));
  lines.push_back(Line("월지원금액 : ", FormatAmount(f.MonthSupport)));
}

void AddAcceptedLines(std::vector<std::string>& lines, const TransactionFields& f) {
  lines.push_back(Line("승인번호   : ", f.ApprovalNo));
  AddStudentLines(lines, f);
  lines.push_back(Line("월사용금액 : ", FormatAmount(f.MonthUsed)));
  lines.push_back(Line("월잔여금액 : ", FormatAmount(f.MonthRemain)));
}

std::vector<std::string> Rejected(std::string_view header, bool own_text, const TransactionFields& f) {
  if (own_text) {
    return {Ansi(header), Line("응답코드   : ", f.RespCode), Line("응답메세지 : ", ResponseCodeText(f.RespCode))};
  }
  return {Ansi(header), Line("거절코드   : ", f.RespCode), Line("거절메세지 : ", f.MessageText)};
}

}  // namespace

std::string_view MessageTypeOf(TransactionType type) {
  switch (type) {
    case TransactionType::kApproval: return "0500";
    case TransactionType::kCancellation: return "0600";
    case TransactionType::kBalance: return "0700";
  }
  return "0500";
}

std::string TrimBlanks(std::string_view text) {
  size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

std::string FormatAmount(std::string_view digits) {
  std::string text = TrimBlanks(digits);
  if (text.empty()) return {};
  if (!AllDigits(text)) return std::string(digits);
  text.erase(0, std::min(text.find_first_not_of('0'), text.size() - 1));
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (i > 0 && (text.size() - i) % 3 == 0) out += ',';
    out += text[i];
  }
  return out;
}

std::string FormatTime(std::string_view hhmmss) {
  std::string text = TrimBlanks(hhmmss);
  if (text.size() != 6 || !AllDigits(text)) return text;
  std::string hour = text.substr(0, 2);
  if (hour[0] == '0') hour.erase(0, 1);
  return hour + ":" + text.substr(2, 2) + ":" + text.substr(4, 2);
}

std::vector<std::string> TransactionResultLines(TransactionType type, std::string_view response) {
  TransactionFields f = ReadTransactionResponse(response);
  bool accepted = f.RespCode == kAcceptedCode;
  std::vector<std::string> lines;
  switch (type) {
    case TransactionType::kApproval:
      if (!accepted) return Rejected("승인요청이 거절 되었습니다.", true, f);
      lines.push_back(Ansi("승인요청이 정상처리 되었습니다"));
      AddAcceptedLines(lines, f);
      return lines;
    case TransactionType::kCancellation:
      if (!accepted) return Rejected("취소요청이 거절 되었습니다", false, f);
      lines.push_back(Ansi("취소요청이 정상처리 되었습니다"));
      AddAcceptedLines(lines, f);
      return lines;
    case TransactionType::kBalance: {
      if (!accepted) return Rejected("잔액조회가 거절 되었습니다", false, f);
      BalanceBreakdown b = ReadBalanceBreakdown(response);
      lines.push_back(Ansi("잔액조회가 정상처리 되었습니다"));
      AddStudentLines(lines, f);
      lines.push_back(Line("치료지원 월사용금액 : ", FormatAmount(b.therapy_used)));
      lines.push_back(Line("치료지원 월잔여금액 : ", FormatAmount(b.therapy_remain)));
      lines.push_back(Line("방과후 월사용금액 :  ", FormatAmount(b.after_school_used)));
      lines.push_back(Line("방과후 월잔여금액 :  ", FormatAmount(b.after_school_remain)));
      return lines;
    }
  }
  return lines;
}

std::vector<std::string> UnreadableResultLines(TransactionType type) {
  std::string_view header = type == TransactionType::kApproval       ? "승인요청이 거절 되었습니다."
                            : type == TransactionType::kCancellation ? "취소요청이 거절 되었습니다"
                                                                     : "잔액조회가 거절 되었습니다";
  return {Ansi(header), Line("응답메세지 : ", Ansi(text::kUnreadableResponse))};
}

std::vector<std::string> InquiryResultLines(const TransactionFields& f) {
  if (f.RespCode != kAcceptedCode) {
    return {Ansi("카드정보조회가 거절 되었습니다."), Line("응답코드   : ", f.RespCode),
            Line("응답메세지 : ", ResponseCodeText(f.RespCode))};
  }
  return {Ansi("카드정보조회가 정상처리 되었습니다."), Line("학생이름   : ", f.StudentName),
          Line("학교명     : ", f.SchoolName), Line("월잔여금액 : ", FormatAmount(f.MonthRemain))};
}

ReceiptData MakeReceiptData(TransactionType type, const TransactionFields& f, std::string_view therapy_area,
                            std::string_view teacher) {
  ReceiptData r;
  r.kind = Ansi(type == TransactionType::kCancellation ? "카드 취소" : "카드 승인");
  r.card_number = AnsiLeft(f.CardData, 16);
  r.date_time = f.TranDate + "  " + FormatTime(f.TranTime);
  r.approval_no = TrimBlanks(f.ApprovalNo);
  r.amount = FormatAmount(TrimBlanks(f.Amount));
  r.remain = FormatAmount(TrimBlanks(f.MonthRemain));
  r.therapy_area = TrimBlanks(therapy_area);
  r.teacher = TrimBlanks(teacher);
  return r;
}

}  // namespace morvalen::approval
