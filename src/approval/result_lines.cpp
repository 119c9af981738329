#include "approval/result_lines.h"

#include "approval/terminal_texts.h"

namespace morvalen::approval {

std::string_view MessageTypeOf(TransactionType type) {
  switch (type) {
    case TransactionType::kApproval: return "0500";
    case TransactionType::kCancellation: return "0600";
    case TransactionType::kBalanceInquiry: return "0700";
  }
  return "0500";
}

std::string TrimBlanks(std::string_view text) {
  size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

std::vector<std::string> UnreadableResultLines(TransactionType type) {
  std::string_view header = type == TransactionType::kApproval       ? "승인요청이 거절 되었습니다."
                            : type == TransactionType::kCancellation ? "취소요청이 거절 되었습니다"
                                                                     : "잔액조회가 거절 되었습니다";
  return {Ansi(header), Ansi("응답메세지 : ") + Ansi(text::kUnreadableResponse)};
}

}  // namespace morvalen::approval
