#pragma once
// The 450-byte transaction telegram shared by the approval "0500", the
// cancellation "0600", the balance inquiry "0700" and the card information
// inquiry "0200", in both directions: what each sender puts into it, and how
// a response is read (including the balance breakdown of a "0700" answer and
// the nine therapy entitlements appended to a "0200" answer).
#include <array>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/file_system.h"

namespace morvalen::approval {

// The 29 fields in telegram order; every text is ANSI bytes.
struct TransactionFields {
  std::string MsgType, IssueCode, SendDate, SendTime, TraceNo, RespCode, MerchantNo, TranDate, TranTime,
      ServiceCode, EntryMode, CardData, Reserved16, Amount, ApprovalNo, OrgApprovalDate, OrgApprovalNo,
      MonthSupport, MonthUsed, MonthRemain, CancelKind, Reserved9, CareCode, TeacherCode, TeacherName,
      StudentName, SchoolName, MessageText, Extra;
};

inline constexpr int kTransactionBodyWidth = 450;

// Each field through FixField with its width and kind, in order: 450 bytes.
std::string FormatTransactionBody(const TransactionFields& fields);
// The fields of a plain frame (length field first), each cut at its position;
// a frame too short for a field gives it blank or short (never an error).
TransactionFields ReadTransactionResponse(std::string_view text);
// True when a decrypted answer holds the whole 450-byte layout. A shorter
// one was cut short: what it says about the card cannot be relied on.
bool IsWholeTransactionResponse(std::string_view text);
// True when a response code is two printable characters: anything else (a
// blank, a control byte, a code cut off) says nothing about the outcome.
bool IsPrintableResponseCode(std::string_view code);
// One field of a plain frame, as ReadTransactionResponse reads it
// (`field` names it: &TransactionFields::Amount).
std::string ReadTransactionField(std::string_view text, std::string TransactionFields::*field);

// Who builds the telegram; each fills some fields differently.
enum class TelegramSource { kMainWindow, kAutoCancel, kCardInquiry };

// What the sending window shows when the telegram is built.
struct TransactionInputs {
  std::string msg_type;          // main window: "0500", "0600" or "0700" by the transaction type
  std::string card_number;       // Card1..Card4 joined, or the first 16 bytes from the card reader
  std::string entry_mode;        // SendData_Morvalen_101_WCC of the last card inquiry
  std::string amount;            // txtCare_Amount1 as shown ("12,000")
  std::string org_auth_date;     // txtOrg_auth_date
  std::string org_approval_no;   // txtOrg_approval_no
  std::string care_code;         // Care_code of the selected therapy, "" when none is selected
  std::string teacher_code;      // Teacher_code of the selected therapy, "" when none is selected
  std::string teacher_name;      // txtTeacher1
  bool other_reason = false;     // Combo1 stands on its fourth entry ("4 : 기타")
  std::string reason_choice;     // text of Combo1 (empty when the amount was not changed)
  std::string reason_text;       // txtreson
};

// The body of a request from `source`. Issuer code and store number come from
// the settings file; date, time and trace number from one reading of the clock.
std::string BuildTransactionBody(const platform::FileSystem& files, const platform::Clock& clock,
                                 TelegramSource source, const TransactionInputs& inputs);

// The breakdown of balances in `Extra` of a "0700" response (digit texts).
struct BalanceBreakdown {
  std::string therapy_used, therapy_remain, after_school_used, after_school_remain;
};
BalanceBreakdown ReadBalanceBreakdown(std::string_view text);
// The 145-byte Extra field carrying a breakdown (the server's side).
std::string FormatBalanceBreakdown(const BalanceBreakdown& balances);

// One therapy entitlement of a card holder.
struct CareEntitlement {
  std::string care_code;     // 3 bytes
  std::string amount;        // 6 bytes: monthly amount in won
  std::string area_name;     // 20 bytes
  std::string teacher_code;  // 10 bytes
  std::string teacher_name;  // 10 bytes
};
inline constexpr int kCareEntitlementCount = 9;
using CareEntitlements = std::array<CareEntitlement, kCareEntitlementCount>;

// The nine entries appended to a "0200" response (frame of 978 bytes).
CareEntitlements ReadCareEntitlements(std::string_view text);
// The 524-byte appendix that follows the body of a "0200" response.
std::string FormatCareAppendix(const CareEntitlements& entries);

}  // namespace morvalen::approval
