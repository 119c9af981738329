/*
 * Builds the simulator's response frames. Respond reads the message type at offset 5, counts
 * requests per type and picks the scenario fault whose range covers this request's number. A
 * reject fault's code then overrides what the server would decide. Login checks the merchant's
 * business and auth numbers and fills a store block; Transaction finds the card and routes by
 * message type to Approve or Cancel. Those two change the card's month_used and the approvals_
 * list that FindApproval searches, and both draw numbers from one shared approval counter.
 */
#include "approval_server.h"

#include <cstdio>

#include "approval/response_codes.h"
#include "approval/telegram_frame.h"
#include "common/ansi_text.h"

namespace morvalen::tools {
namespace {

using common::AnsiMid;
using common::FixField;

// Response codes the simulator gives on its own.
constexpr const char* kUnknownCard = "17";
constexpr const char* kNoOriginal = "22";
constexpr const char* kAlreadyCancelled = "23";
constexpr const char* kBadAmount = "73";
constexpr const char* kMonthlyLimit = "88";
constexpr const char* kBadTelegram = "70";
constexpr const char* kUnknownMerchant = "16";

// The login answer copies this many bytes of the request header, starting at offset 5, before
// appending the store block.
constexpr int kLoginHeaderWidth = 54;  // body bytes before the store block

// Trims spaces only; an empty or all-blank input yields "". For example, "  12 " gives "12".
std::string Trim(std::string_view text) {
  size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

// Returns -1 for blank text or any non-digit, a sign included, so the amount <= 0 check in Approve
// rejects it. For example, " 1000 " gives 1000.
long ToNumber(std::string_view digits) {
  std::string text = Trim(digits);
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return -1;
  return std::stol(text);
}

std::string Money(long won) { return std::to_string(won); }

// The server frames its answers as the terminal frames its requests: the
// length field counts characters, a Hangul syllable one.
std::string Frame(const std::string& body) { return approval::BuildPlainFrame(body); }

// The remaining balance is derived, not stored: support 100000 with 1000 used gives MonthRemain
// "99000".
void SetBalances(approval::TransactionFields& f, const CardHolder& card) {
  f.MonthSupport = Money(card.month_support);
  f.MonthUsed = Money(card.month_used);
  f.MonthRemain = Money(card.month_support - card.month_used);
  f.StudentName = card.student_name;
  f.SchoolName = card.school_name;
}

}  // namespace

ApprovalServer::Reply ApprovalServer::Respond(std::string_view request) {
  std::string type = AnsiMid(request, 5, 4);
  // Counts start at 1 for each message type separately, so logins and payments move through their
  // own fault lists.
  const int number = ++requests_[type];
  Reply reply;
  auto faults = scenario_.faults.find(type);
  if (faults != scenario_.faults.end()) {
    int before = 0;  // requests taken by the faults ahead
    for (const Fault& fault : faults->second) {
      // A fault with first == 0 covers every request. Any other fault covers the next first
      // requests after those taken by earlier faults. For example, faults (2, A), (3, B): requests
      // 1 and 2 get A, 3 to 5 get B, and 6 onward get none.
      if (fault.first == 0 || number <= before + fault.first) {
        reply.fault = fault;
        break;
      }
      before += fault.first;
    }
  }
  // Only a reject fault changes the frame; other kinds travel in reply.fault for the host to apply
  // on the wire.
  std::string forced = reply.fault.kind == Fault::Kind::kReject ? reply.fault.code : std::string();
  // Type "0100" is answered as a login; every other type goes to Transaction.
  reply.frame = type == "0100" ? Login(request, forced) : Transaction(request, forced);
  return reply;
}

std::string ApprovalServer::Login(std::string_view request, const std::string& forced_code) {
  // The header is the request's own, padded or cut to 54 bytes, with the response code written at
  // its offset 34.
  std::string header = FixField(AnsiMid(request, 5, kLoginHeaderWidth), false, kLoginHeaderWidth);
  // Both the business number and the auth number must match the scenario after trimming.
  bool known = Trim(AnsiMid(request, 41, 15)) == scenario_.business_number &&
               Trim(AnsiMid(request, 56, 149)) == scenario_.auth_number;
  std::string code = !forced_code.empty() ? forced_code : known ? "00" : kUnknownMerchant;
  header.replace(34, 2, code);
  // A rejected login gets blanks of the same width as a filled store block: 60 + 12 + 20 + 13 +
  // 150 = 255.
  std::string store = code != "00" ? std::string(255, ' ')
                                   : FixField(scenario_.store_name, false, 60) +
                                         FixField(scenario_.store_number, false, 12) + std::string(20, ' ') +
                                         FixField(scenario_.telephone, false, 13) +
                                         FixField(scenario_.address, false, 150);
  return Frame(header + store);
}

std::string ApprovalServer::Transaction(std::string_view request, const std::string& forced_code) {
  approval::TransactionFields f = approval::ReadTransactionResponse(request);
  // Cards are keyed by the first 16 characters of CardData, trimmed; shorter data is used whole.
  auto card = scenario_.cards.find(Trim(f.CardData.substr(0, std::min<size_t>(16, f.CardData.size()))));
  std::string code;
  // Precedence is a forced code, then an unknown card, then the message type.
  if (!forced_code.empty()) {
    code = forced_code;
  } else if (card == scenario_.cards.end()) {
    code = kUnknownCard;
  } else if (f.MsgType == "0500") {
    code = Approve(f, card->second);
  } else if (f.MsgType == "0600") {
    code = Cancel(f, card->second);
  } else if (f.MsgType == "0200" || f.MsgType == "0700") {
    code = "00";
  } else {
    code = kBadTelegram;
  }
  f.RespCode = code;
  // Any code other than "00" answers with that code's message text and no balances.
  if (code != "00") {
    f.MessageText = approval::ResponseCodeText(code);
    return Frame(approval::FormatTransactionBody(f));
  }
  CardHolder& holder = card->second;
  // Balances are read after Approve or Cancel has changed month_used, so they show the state after
  // this request.
  SetBalances(f, holder);
  if (f.MsgType == "0700") {
    f.Extra = approval::FormatBalanceBreakdown({Money(holder.month_used), Money(holder.month_support - holder.month_used),
                                                Money(holder.after_school_used), Money(holder.after_school_remain)});
  }
  std::string body = approval::FormatTransactionBody(f);
  // Only "0200" answers carry the care appendix built from the holder's entitlements.
  if (f.MsgType == "0200") body += approval::FormatCareAppendix(holder.entitlements);
  return Frame(body);
}

std::string ApprovalServer::Approve(approval::TransactionFields& f, CardHolder& card) {
  long amount = ToNumber(f.Amount);
  // Blank, non-numeric, zero and negative amounts all give kBadAmount.
  if (amount <= 0) return kBadAmount;
  // With support 100000 and 99500 used, an amount of 1000 exceeds the 500 left and is refused;
  // month_used stays unchanged.
  if (amount > card.month_support - card.month_used) return kMonthlyLimit;
  card.month_used += amount;
  f.ApprovalNo = NextApprovalNo();
  // Recorded so a later cancellation can find this approval by its number or by card and amount.
  approvals_.push_back({f.ApprovalNo, Trim(f.CardData.substr(0, 16)), amount, false});
  return "00";
}

std::string ApprovalServer::Cancel(approval::TransactionFields& f, CardHolder& card) {
  Approval* original = FindApproval(f);
  if (original == nullptr) return kNoOriginal;
  if (original->cancelled) return kAlreadyCancelled;
  original->cancelled = true;
  // Usage is restored by the original approval's amount, not by any amount in the cancel request.
  card.month_used -= original->amount;
  // The cancellation gets a new approval number of its own from the shared counter.
  f.ApprovalNo = NextApprovalNo();
  return "00";
}

// An operator's cancellation names the original approval; the automatic one
// (kind "2") cannot, so it takes the last open approval of the card and amount.
ApprovalServer::Approval* ApprovalServer::FindApproval(const approval::TransactionFields& f) {
  std::string card = Trim(f.CardData.substr(0, 16));
  std::string wanted = Trim(f.OrgApprovalNo);
  long amount = ToNumber(f.Amount);
  // Searches newest first, so kind "2" takes the last open approval with the same card and amount.
  // A named search matches even a cancelled approval, which Cancel then answers with
  // kAlreadyCancelled.
  for (auto a = approvals_.rbegin(); a != approvals_.rend(); ++a) {
    if (a->card != card) continue;
    if (f.CancelKind == "2" ? (!a->cancelled && a->amount == amount) : a->approval_no == wanted) return &*a;
  }
  return nullptr;
}

std::string ApprovalServer::NextApprovalNo() {
  char text[16];
  // Numbers are zero-padded to eight digits: the first one issued is "00000001".
  std::snprintf(text, sizeof text, "%08d", ++approval_sequence_);
  return text;
}

}  // namespace morvalen::tools
