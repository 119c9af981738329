#include "approval/auto_cancellation.h"

#include <algorithm>

#include "approval/response_codes.h"
#include "approval/telegram_exchange.h"
#include "approval/telegram_frame.h"
#include "approval/telegram_log.h"

namespace morvalen::approval {
namespace {

using Kind = CancellationOutcome::Kind;
using Why = CancellationOutcome::Why;

constexpr std::string_view kNoOriginal = "22";        // 원거래없음
constexpr std::string_view kAlreadyCancelled = "23";  // 기취소건

std::string LogText(const CancellationOutcome& o) {
  switch (o.kind) {
    case Kind::kCancelled: return "automatic cancellation confirmed (" + o.answer.RespCode + ")";
    case Kind::kNotStanding:
      return "automatic cancellation: the approval does not stand (" + o.answer.RespCode + ")";
    case Kind::kRefused: return "automatic cancellation refused (" + o.answer.RespCode + "), kept pending";
    case Kind::kUnknown: break;
  }
  const char* why = o.why == Why::kUnreachable ? "server unreachable"
                    : o.why == Why::kNoAnswer  ? "no answer"
                                               : "answer unreadable";
  return std::string("automatic cancellation outcome unknown (") + why + "), kept pending";
}

}  // namespace

AutoCancellation::AutoCancellation(TerminalServices& services, Handlers handlers)
    : services_(services),
      handlers_(std::move(handlers)),
      store_(services.files),
      timer_(services.timers.Create([this] { Conclude({Kind::kUnknown, Why::kNoAnswer, {}}); })),
      socket_(services, Exchange::kTransaction,
              {[this] { OnConnected(); }, [this] { Conclude({Kind::kUnknown, Why::kUnreachable, {}}); },
               [this](const ReceivedTelegram& r) { OnResponse(r); }}) {}

bool AutoCancellation::Add(const TransactionInputs& approval) {
  std::string plain =
      BuildPlainFrame(BuildTransactionBody(services_.files, services_.clock, TelegramSource::kAutoCancel, approval));
  std::optional<std::string> wire = SealFrame(services_.cipher, plain);
  if (!wire) {
    LogNote(services_.files, services_.clock, kCancelPrefix,
            "automatic cancellation not built: the cipher library gave no cipher text");
    return false;
  }
  unlogged_.emplace_back(*wire, plain);
  if (!store_.Add(*wire)) {
    unstored_.push_back(*wire);
    LogNote(services_.files, services_.clock, kCancelPrefix,
            "automatic cancellation could not be kept in " + std::string(kPendingCancelFile) +
                "; it is kept while the program runs");
  }
  return true;
}

size_t AutoCancellation::pending() const { return store_.Load().size() + unstored_.size(); }

void AutoCancellation::Send() {
  if (busy_) return;
  round_ = store_.Load();
  round_.insert(round_.end(), unstored_.begin(), unstored_.end());
  busy_ = true;
  SendNext();
}

void AutoCancellation::Stop() {
  timer_->Stop();
  socket_.Close();
  round_.clear();
  current_.clear();
  busy_ = false;
}

void AutoCancellation::SendNext() {
  if (round_.empty()) {
    busy_ = false;
    if (handlers_.finished) handlers_.finished();
    return;
  }
  current_ = round_.front();
  round_.erase(round_.begin());
  socket_.Open();
}

void AutoCancellation::OnConnected() {
  if (current_.empty()) return;
  auto first = std::find_if(unlogged_.begin(), unlogged_.end(), [&](const auto& w) { return w.first == current_; });
  if (first != unlogged_.end()) {
    LogTelegram(services_.files, services_.clock, kSendPrefix, first->second, Exchange::kTransaction,
                Direction::kRequest);
    unlogged_.erase(first);
  } else {
    LogNote(services_.files, services_.clock, kCancelPrefix, "sending a pending automatic cancellation again");
  }
  if (socket_.SendWire(current_) != TelegramStatus::kOk) return Conclude({Kind::kUnknown, Why::kUnreachable, {}});
  timer_->Start(kResponseTimeout);
}

void AutoCancellation::OnResponse(const ReceivedTelegram& received) {
  if (received.status == TelegramStatus::kClosed) return Conclude({Kind::kUnknown, Why::kNoAnswer, {}});
  if (received.status != TelegramStatus::kOk || !IsWholeTransactionResponse(received.text))
    return Conclude({Kind::kUnknown, Why::kUnreadable, {}});
  CancellationOutcome outcome{Kind::kRefused, Why::kNone, ReadTransactionResponse(received.text)};
  const std::string& code = outcome.answer.RespCode;
  if (code == kAcceptedCode) outcome.kind = Kind::kCancelled;
  if (code == kNoOriginal || code == kAlreadyCancelled) outcome.kind = Kind::kNotStanding;
  Conclude(std::move(outcome));
}

void AutoCancellation::Conclude(CancellationOutcome outcome) {
  if (current_.empty()) return;  // nothing on the wire: a late event
  timer_->Stop();
  socket_.Close();
  std::string wire = std::move(current_);
  current_.clear();
  if (outcome.kind == Kind::kCancelled || outcome.kind == Kind::kNotStanding) Confirmed(wire);
  if (outcome.kind == Kind::kUnknown) round_.clear();
  LogNote(services_.files, services_.clock, kCancelPrefix, LogText(outcome));
  if (handlers_.outcome) handlers_.outcome(outcome);
  SendNext();
}

void AutoCancellation::Confirmed(const std::string& wire) {
  auto unstored = std::find(unstored_.begin(), unstored_.end(), wire);
  if (unstored != unstored_.end()) {
    unstored_.erase(unstored);
    return;
  }
  if (!store_.Remove(wire)) {
    LogNote(services_.files, services_.clock, kCancelPrefix,
            "a confirmed cancellation could not be taken out of " + std::string(kPendingCancelFile));
  }
}

}  // namespace morvalen::approval
