#pragma once
// What the main window shows after a response: the display formats, the
// result lines of each transaction type and outcome, the lines of a card
// inquiry, and the data handed to the receipt prompt. Texts are ANSI.
#include <string>
#include <string_view>
#include <vector>

#include "approval/transaction_telegram.h"

namespace morvalen::approval {

enum class TransactionType { kApproval, kCancellation, kBalance };

// The message type each transaction type sends.
std::string_view MessageTypeOf(TransactionType type);

// "#,##0": a digit text (blanks around it ignored, leading zeros dropped) with
// thousands separators. A blank text stays empty; a text that is no number is
// shown as it came.
std::string FormatAmount(std::string_view digits);
// "##:##:##" of a six-digit time: the hour without its leading zero, so
// 093015 becomes 9:30:15; a time before 01:00 keeps a single 0 hour (0:05:07).
std::string FormatTime(std::string_view hhmmss);

// The lines of a transaction response for the type selected when it arrived.
// `response` is the decrypted frame.
std::vector<std::string> TransactionResultLines(TransactionType type, std::string_view response);
// Lines for an answer that could not be read (garbage, or cut short).
std::vector<std::string> UnreadableResultLines(TransactionType type);
// The lines of a card information inquiry's answer.
std::vector<std::string> InquiryResultLines(const TransactionFields& fields);

struct ReceiptData {
  std::string kind;           // "카드 승인" or "카드 취소"
  std::string card_number;    // 16 digits
  std::string date_time;      // "YYYYMMDD  h:mm:ss"
  std::string approval_no;
  std::string amount;         // "#,##0"
  std::string remain;         // "#,##0"
  std::string therapy_area;
  std::string teacher;
};

// The receipt of an accepted approval or cancellation; the therapy area and
// teacher as the main window shows them.
ReceiptData MakeReceiptData(TransactionType type, const TransactionFields& fields, std::string_view therapy_area,
                            std::string_view teacher);

std::string TrimBlanks(std::string_view text);

}  // namespace morvalen::approval
