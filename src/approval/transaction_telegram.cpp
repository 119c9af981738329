/*
 * Builds, reads and checks the 450-byte transaction telegram and its two answer extras. One table,
 * kFields, lists each field's member, width and alignment. Formatting walks it to concatenate
 * padded fields, and reading walks it while adding up positions, so both always agree on offsets.
 * BuildTransactionBody starts from the fields every request shares (clock and settings file), then
 * lets the sending source fill or leave blank the rest. Fixed 1-based positions locate the balance
 * breakdown inside Extra and the nine care entries that follow the body.
 */
#include "approval/transaction_telegram.h"

#include <algorithm>
#include <cstdio>

#include "approval/terminal_settings.h"
#include "common/ansi_text.h"

namespace morvalen::approval {

using common::AnsiMid;
using common::AnsiRight;
using common::FixField;

namespace {

// Kind flags for the table: N fields are right-aligned and zero-padded by FixField, and A fields
// are left-aligned and blank-padded, e.g. "7" becomes "0007" or "7   ".
constexpr bool N = true, A = false;

// One telegram field: the member it lives in, its fixed width in ANSI bytes, and its alignment
// kind.
struct FieldLayout {
  std::string TransactionFields::*field;
  int width;
  bool numeric;
};

using F = TransactionFields;
// Telegram order fixes every offset; the widths add up to 450 (kTransactionBodyWidth), so
// inserting, removing or resizing an entry moves every later field for both writing and reading.
constexpr std::array<FieldLayout, 29> kFields{{
    {&F::MsgType, 4, N},       {&F::IssueCode, 4, N},       {&F::SendDate, 8, N},
    {&F::SendTime, 6, N},      {&F::TraceNo, 12, N},        {&F::RespCode, 2, N},
    {&F::MerchantNo, 15, A},   {&F::TranDate, 8, N},        {&F::TranTime, 6, N},
    {&F::ServiceCode, 2, N},   {&F::EntryMode, 1, A},       {&F::CardData, 37, A},
    {&F::Reserved16, 16, A},   {&F::Amount, 10, N},         {&F::ApprovalNo, 12, A},
    {&F::OrgApprovalDate, 8, A}, {&F::OrgApprovalNo, 12, A}, {&F::MonthSupport, 9, A},
    {&F::MonthUsed, 9, A},     {&F::MonthRemain, 9, A},     {&F::CancelKind, 1, A},
    {&F::Reserved9, 9, A},     {&F::CareCode, 3, A},        {&F::TeacherCode, 10, A},
    {&F::TeacherName, 10, A},  {&F::StudentName, 10, A},    {&F::SchoolName, 40, A},
    {&F::MessageText, 32, A},  {&F::Extra, 145, A},
}};

// Reading starts here because the 4-byte length field occupies positions 1..4 of a frame.
constexpr int kFrameBodyStart = 5;  // 1-based position of the body in a plain frame
// 1-based frame position of Extra (0-based offset 309 = 4 + 305 bytes of earlier fields).
constexpr int kExtraPosition = 310;
// 1-based start of the first care entry: 4-byte length + 450-byte body + 2-byte gap = 456 bytes
// before it.
constexpr int kAppendixPosition = 457;
constexpr int kAppendixGap = 2;
// Bytes per care entry: 3 code + 9 unused + 6 amount + 20 area + 10 teacher code + 10 teacher
// name.
constexpr int kEntryWidth = 58;
constexpr int kMoneyWidth = 9;

// Strips only blanks, not tabs; an all-blank or empty text gives an empty string.
std::string Trim(std::string_view text) {
  size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

std::string WithoutCommas(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), ','), text.end());
  return text;
}

// Zero-pads `value` to `width` digits, e.g. (7, 2) gives "07"; a wider value is not cut.
std::string Digits(int value, int width) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*d", width, value);
  return text;
}

// The fields every sender fills alike.
TransactionFields CommonFields(const platform::FileSystem& files, const platform::Clock& clock) {
  // One clock reading feeds date, time and trace number, so they cannot straddle a second or
  // midnight.
  platform::LocalDateTime now = clock.LocalNow();
  std::string date = Digits(now.year, 4) + Digits(now.month, 2) + Digits(now.day, 2);
  std::string time = Digits(now.hour, 2) + Digits(now.minute, 2) + Digits(now.second, 2);
  std::string store_number = GetIniValue(files, kStoreSection, kStoreNumberKey, kSettingsFile);
  TransactionFields f;
  f.IssueCode = GetIniValue(files, kServerSection, kIssueCodeKey, kSettingsFile);
  f.SendDate = f.TranDate = date;
  f.SendTime = f.TranTime = time;
  // Trace number: HHMMSS plus the last six bytes of the store number; "M00123456789" at 14:03:05
  // gives "140305456789", and with no store number the 6 digits are zero-padded to "000000140305".
  f.TraceNo = time + AnsiRight(store_number, 6);
  f.RespCode = "00";
  f.MerchantNo = store_number;
  return f;
}

// The change reason: the typed text for "other", else the chosen entry.
std::string ChangeReason(const TransactionInputs& in) {
  // The trimmed typed text is used only when "other" is chosen; otherwise the combo text passes
  // untrimmed.
  return in.other_reason ? Trim(in.reason_text) : in.reason_choice;
}

void FillFromWindow(TransactionFields& f, const TransactionInputs& in) {
  f.EntryMode = in.entry_mode;
  // Commas are dropped so the numeric field pads digits only: "12,000" becomes "0000012000".
  f.Amount = WithoutCommas(in.amount);
  f.OrgApprovalDate = Trim(in.org_auth_date);
  f.OrgApprovalNo = Trim(in.org_approval_no);
  f.CareCode = in.care_code;
  f.TeacherName = in.teacher_name;
  f.MessageText = ChangeReason(in);
}

}  // namespace

// Each FixField pads or cuts its value to the field width in ANSI bytes, so the body is 450 bytes
// whatever the inputs hold.
std::string FormatTransactionBody(const TransactionFields& fields) {
  std::string body;
  body.reserve(kTransactionBodyWidth);
  for (const FieldLayout& layout : kFields) body += FixField(fields.*layout.field, layout.numeric, layout.width);
  return body;
}

// AnsiMid takes 1-based positions; the running position starts past the length field, and a frame
// too short for a field yields a blank or shortened value.
TransactionFields ReadTransactionResponse(std::string_view text) {
  TransactionFields fields;
  int position = kFrameBodyStart;
  for (const FieldLayout& layout : kFields) {
    fields.*layout.field = AnsiMid(text, position, layout.width);
    position += layout.width;
  }
  return fields;
}

// Finds the field by comparing member pointers while summing widths; a member not in kFields gives
// an empty string.
std::string ReadTransactionField(std::string_view text, std::string TransactionFields::*field) {
  int position = kFrameBodyStart;
  for (const FieldLayout& entry : kFields) {
    if (entry.field == field) return AnsiMid(text, position, entry.width);
    position += entry.width;
  }
  return {};
}

std::string BuildTransactionBody(const platform::FileSystem& files, const platform::Clock& clock,
                                 TelegramSource source, const TransactionInputs& inputs) {
  TransactionFields f = CommonFields(files, clock);
  f.CardData = inputs.card_number;  // FixField adds the 21 blanks behind the 16 digits
  // Fields a source does not set stay empty and come out blank or zero-filled; the card inquiry
  // skips FillFromWindow, so its original approval data, care code, names and reason are all
  // blank.
  switch (source) {
    case TelegramSource::kMainWindow:
      FillFromWindow(f, inputs);
      f.MsgType = inputs.msg_type;
      f.ServiceCode = "11";
      // Only a main-window "0600" cancellation marks CancelKind "7"; "0500" and "0700" both send
      // "0".
      f.CancelKind = inputs.msg_type == "0600" ? "7" : "0";
      f.TeacherCode = inputs.teacher_code;
      break;
    // The automatic cancellation leaves TeacherCode empty, so it goes out as ten blanks.
    case TelegramSource::kAutoCancel:
      FillFromWindow(f, inputs);
      f.MsgType = "0600";
      f.ServiceCode = "11";
      f.CancelKind = "2";
      break;
    case TelegramSource::kCardInquiry:
      f.MsgType = "0200";
      f.ServiceCode = "21";
      f.EntryMode = "0";
      f.Amount = "0000000000";
      break;
  }
  return FormatTransactionBody(f);
}

// Accepts only bytes 0x21..0x7E in both positions; a blank, a control byte or a one-byte code
// fails.
bool IsPrintableResponseCode(std::string_view code) {
  return code.size() == 2 && code[0] > ' ' && code[0] < 0x7F && code[1] > ' ' && code[1] < 0x7F;
}

// A complete answer needs the 4-byte length field plus the whole 450-byte body.
bool IsWholeTransactionResponse(std::string_view text) {
  return text.size() >= 4 + static_cast<size_t>(kTransactionBodyWidth);
}

// Extra holds a blank, therapy used and remaining (9 each), a blank, then after-school used and
// remaining: positions 311, 320, 330 and 339.
BalanceBreakdown ReadBalanceBreakdown(std::string_view text) {
  int p = kExtraPosition + 1;
  BalanceBreakdown b;
  b.therapy_used = AnsiMid(text, p, kMoneyWidth);
  b.therapy_remain = AnsiMid(text, p + kMoneyWidth, kMoneyWidth);
  p += 2 * kMoneyWidth + 1;
  b.after_school_used = AnsiMid(text, p, kMoneyWidth);
  b.after_school_remain = AnsiMid(text, p + kMoneyWidth, kMoneyWidth);
  return b;
}

// Mirror of ReadBalanceBreakdown: the two leading blanks put each amount at the positions read
// there, and the rest of the 145 bytes is blank.
std::string FormatBalanceBreakdown(const BalanceBreakdown& b) {
  std::string extra = " " + FixField(b.therapy_used, true, kMoneyWidth) + FixField(b.therapy_remain, true, kMoneyWidth) +
                      " " + FixField(b.after_school_used, true, kMoneyWidth) +
                      FixField(b.after_school_remain, true, kMoneyWidth);
  return FixField(extra, false, 145);
}

// Entry k starts at 457 + 58k; the last, k = 8, ends at byte 978, so a full "0200" answer is 978
// bytes. The 9 bytes after the code are skipped.
CareEntitlements ReadCareEntitlements(std::string_view text) {
  CareEntitlements entries;
  for (int k = 0; k < kCareEntitlementCount; ++k) {
    int p = kAppendixPosition + kEntryWidth * k;
    entries[k] = {AnsiMid(text, p, 3), AnsiMid(text, p + 12, 6), AnsiMid(text, p + 18, 20),
                  AnsiMid(text, p + 38, 10), AnsiMid(text, p + 48, 10)};
  }
  return entries;
}

// Two gap blanks plus nine 58-byte slots give 524 bytes; a slot with an empty care code becomes
// all blanks, which ReadCareEntitlements reads back as a blank code.
std::string FormatCareAppendix(const CareEntitlements& entries) {
  std::string appendix(kAppendixGap, ' ');
  for (const CareEntitlement& e : entries) {
    if (e.care_code.empty()) {  // no entitlement in this slot
      appendix += std::string(kEntryWidth, ' ');
      continue;
    }
    appendix += FixField(e.care_code, false, 3) + std::string(9, ' ') + FixField(e.amount, true, 6) +
                FixField(e.area_name, false, 20) + FixField(e.teacher_code, false, 10) +
                FixField(e.teacher_name, false, 10);
  }
  return appendix;
}

}  // namespace morvalen::approval
