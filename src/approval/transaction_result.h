#pragma once
// What the main window shows after a transaction answer: the result lines of
// the result list, by transaction type and outcome, and the data handed to the
// receipt prompt after an accepted approval or cancellation. Texts are ANSI
// bytes (code page 949).
#include <string>
#include <string_view>
#include <vector>

#include "approval/transaction_telegram.h"

namespace morvalen::approval {

// The transaction type selected in the main window (Option1 .. Option3).
enum class TransactionType { kApproval, kCancellation, kBalanceInquiry };

// A digit text with thousands separators ("000012000" -> "12,000"); blanks
// around it are dropped; a text that is not all digits is shown as it is.
std::string FormatWon(std::string_view digits);
// Six digits "HHMMSS" as "H:MM:SS" without a leading zero ("093015" -> "9:30:15");
// a text that is not six digits is shown as it is.
std::string FormatTranTime(std::string_view hhmmss);

// The lines added to the result list for an answer, in order. `balances` is
// read only for an accepted balance inquiry.
std::vector<std::string> ResultLines(TransactionType type, const TransactionFields& response,
                                     const BalanceBreakdown& balances);

struct ReceiptData {
  std::string kind;          // "카드 승인" or "카드 취소"
  std::string card_number;   // first 16 bytes of CardData
  std::string date_time;     // TranDate, two blanks, TranTime as "H:MM:SS"
  std::string approval_no;   // trimmed
  std::string amount;        // trimmed, "#,##0"
  std::string remaining;     // MonthRemain trimmed, "#,##0"
  std::string therapy_area;  // text of cmbCare1, trimmed
  std::string teacher;       // text of txtTeacher1, trimmed
};

// True when the answer leads to the receipt prompt: an accepted approval or cancellation.
bool HasReceipt(TransactionType type, const TransactionFields& response);
ReceiptData MakeReceiptData(TransactionType type, const TransactionFields& response, std::string_view therapy_area,
                            std::string_view teacher);

}  // namespace morvalen::approval
