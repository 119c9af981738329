/*
 * Reads one day of the card terminal's telegram log line by line, holding at most one pending
 * request. Send and inquiry lines make a request pending, a response settles it, and a fail line
 * drops it as not sent. A new request while one is pending books the earlier one as unanswered,
 * and Finish books any that remains.
 */
#include "support/terminal_days.h"

#include "approval/response_codes.h"
#include "approval/result_lines.h"
#include "approval/telegram_log.h"
#include "approval/transaction_telegram.h"

namespace morvalen::support {
namespace {

constexpr std::string_view kApproval = "0500", kCancellation = "0600", kBalance = "0700", kCardInquiry = "0200",
                           kLogin = "0100";
// A cancellation with this CancelKind is automatic and never paired with a response.
constexpr std::string_view kAutomaticCancelKind = "2";

// A digit text as won; 0 when it is not one.
std::int64_t Amount(std::string_view field) {
  const std::string text = approval::TrimBlanks(field);
  std::int64_t value = 0;
  // More than 15 digits or any non-digit gives 0, which keeps the value inside int64; "12,000"
  // counts as 0 won.
  if (text.empty() || text.size() > 15) return 0;
  for (char c : text) {
    if (c < '0' || c > '9') return 0;
    value = value * 10 + (c - '0');
  }
  return value;
}

// "hh:nn:ss" as milliseconds after midnight; -1 when it is not a time.
int Time(std::string_view text) {
  if (text.size() != 8 || text[2] != ':' || text[5] != ':') return -1;
  int parts[3];
  for (int k = 0; k < 3; ++k) {
    char high = text[k * 3], low = text[k * 3 + 1];
    if (high < '0' || high > '9' || low < '0' || low > '9') return -1;
    parts[k] = (high - '0') * 10 + (low - '0');
  }
  if (parts[0] > 23 || parts[1] > 59 || parts[2] > 59) return -1;
  // Example: "09:00:01" gives 32,401,000.
  return ((parts[0] * 60 + parts[1]) * 60 + parts[2]) * 1000;
}

}  // namespace

bool TerminalDayReader::Line(std::string_view line, const LinePlace&) {
  // prefix + "hh:nn:ss" + " ] " + text
  constexpr std::size_t kPrefix = 7, kTime = 8, kAfterTime = 3;
  // Blank lines are skipped without being counted as unreadable.
  if (approval::TrimBlanks(line).empty()) return false;
  std::string_view prefix = line.substr(0, kPrefix);
  const bool known = prefix == approval::kSendPrefix || prefix == approval::kInquiryPrefix ||
                     prefix == approval::kResponsePrefix || prefix == approval::kFailPrefix;
  // A line needs a known prefix and 18 characters before its text; the 14-character "[ Resp
  // 09:00:0" is unreadable.
  const int time = known && line.size() >= kPrefix + kTime + kAfterTime ? Time(line.substr(kPrefix, kTime)) : -1;
  if (time < 0 || line.substr(kPrefix + kTime, kAfterTime) != " ] ") {
    ++day_.unreadable_lines;
    return true;
  }
  if (day_.first_ms < 0) day_.first_ms = time;
  day_.last_ms = time;
  std::string_view text = line.substr(kPrefix + kTime + kAfterTime);
  if (prefix == approval::kSendPrefix) {
    Request(text);
  } else if (prefix == approval::kInquiryPrefix) {
    // An inquiry replaces any pending request and carries amount 0, so left unanswered it adds to
    // the count only.
    if (pending_) Unanswered();
    ++day_.card_inquiries;
    pending_ = true;
    request_ = {std::string(kCardInquiry), 0};
  } else if (prefix == approval::kResponsePrefix) {
    Respond(text);
  } else {
    // A fail line marks the pending request as not sent, not as unanswered.
    if (pending_) ++day_.not_sent;
    pending_ = false;
  }
  return false;
}

void TerminalDayReader::Request(std::string_view frame) {
  // When an automatic cancellation arrives, the approval it follows is booked here as unanswered
  // with its amount.
  if (pending_) Unanswered();
  using Fields = approval::TransactionFields;
  const std::string type = approval::ReadTransactionField(frame, &Fields::MsgType);
  // The automatic cancellation's socket never reads an answer.
  if (type == kCancellation &&
      approval::TrimBlanks(approval::ReadTransactionField(frame, &Fields::CancelKind)) == kAutomaticCancelKind) {
    ++day_.automatic_cancellations;
    pending_ = false;
    return;
  }
  if (type == kLogin) ++day_.logins;
  if (type == kBalance) ++day_.balance_inquiries;
  pending_ = true;
  // Only approvals and cancellations carry an amount; logins and balance inquiries count with 0
  // won.
  request_ = {type,
              type == kApproval || type == kCancellation ? Amount(approval::ReadTransactionField(frame, &Fields::Amount)) : 0};
}

void TerminalDayReader::Respond(std::string_view frame) {
  // A response with nothing pending is ignored.
  if (!pending_) return;
  pending_ = false;
  // Responses to logins, balance and card inquiries only clear the pending request.
  if (request_.type != kApproval && request_.type != kCancellation) return;
  const std::string code =
      approval::TrimBlanks(approval::ReadTransactionField(frame, &approval::TransactionFields::RespCode));
  if (code == approval::kAcceptedCode) {
    (request_.type == kApproval ? day_.approvals : day_.cancellations).Add(request_.amount);
    return;
  }
  // Any other code, blank included, is a refusal counted under that code.
  day_.refusals.Add(request_.amount);
  ++day_.refusal_codes[code];
}

void TerminalDayReader::Unanswered() {
  day_.unanswered.Add(request_.amount);
  pending_ = false;
}

TerminalDay TerminalDayReader::Finish() {
  if (pending_) Unanswered();
  // The day is moved out, so the reader is done after Finish.
  return std::move(day_);
}

}  // namespace morvalen::support
