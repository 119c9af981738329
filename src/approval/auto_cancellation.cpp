/*
 * Keeps automatic cancellations pending, in the file behind store_ or in unstored_ when the file
 * refuses them, and sends them in rounds. Send takes the machine-wide lock without waiting, builds
 * the round in TakeRound and starts SendNext, which opens socket_ for one line at a time under
 * timer_. A timeout, a failed connect or an answer all end in Conclude, which records the result
 * and calls SendNext again. barred_ holds the lines this run must not send again, and the mark or
 * removal the file still owes for each.
 */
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

// Either code makes OnResponse treat the approval as not standing, so Conclude takes the line out
// just as it does for a confirmed cancellation.
constexpr std::string_view kNoOriginal = "22";        // 원거래없음
constexpr std::string_view kAlreadyCancelled = "23";  // 기취소건
// A round waits for no other terminal's round: it is tried again at the next Pay.
constexpr std::chrono::milliseconds kNoWait{0};

// For kUnknown the switch falls through to the text built from why; any why other than
// kUnreachable or kNoAnswer reads as an unreadable answer.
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

// An empty plain means the line could not be decoded, so nothing of the card can be shown;
// otherwise the card is masked as the log masks it.
std::string AsideText(std::string_view reason, const std::string& plain, int tries) {
  std::string text = "automatic cancellation set aside (" + std::string(reason) + "): ";
  if (plain.empty()) {
    text += "the line is no automatic cancellation of this terminal";
  } else {
    TransactionFields f = ReadTransactionResponse(plain);
    text += "card " + MaskedCard(plain) + ", amount " + f.Amount + ", made " + f.SendDate + " " + f.SendTime +
            ", tries " + std::to_string(tries);
  }
  return text + "; it is no longer sent: settle it with the card programme, then morvalen-tool pending --drop";
}

}  // namespace

// The timer and a failed connect both end the current line as an unknown outcome; Conclude ignores
// them when no line is on the wire.
AutoCancellation::AutoCancellation(TerminalServices& services, Handlers handlers)
    : services_(services),
      handlers_(std::move(handlers)),
      store_(services.files, services.locks),
      timer_(CountdownTimer(services.loop, [this] { Conclude({Kind::kUnknown, Why::kNoAnswer, {}, false}); })),
      socket_(services, Exchange::kTransaction,
              {[this] { OnConnected(); }, [this] { Conclude({Kind::kUnknown, Why::kUnreachable, {}, false}); },
               [this](const ReceivedTelegram& r) { OnResponse(r); }}) {}

AddResult AutoCancellation::Add(const TransactionInputs& approval) {
  std::string plain =
      BuildPlainFrame(BuildTransactionBody(services_.files, services_.clock, TelegramSource::kAutoCancel, approval));
  std::optional<std::string> wire = SealFrame(services_.cipher, plain);
  if (!wire) {
    LogNote(services_.files, services_.clock, kCancelPrefix,
            "automatic cancellation not built: the cipher library gave no cipher text");
    return AddResult::kNotBuilt;
  }
  RetryUnstored();
  // A new line goes straight to the file only when no older line is left waiting in memory, so the
  // file keeps lines in the order they were made.
  if (unstored_.empty() && store_.Add(*wire)) return AddResult::kStored;
  unstored_.push_back({*wire, 0, {}, false});
  LogNote(services_.files, services_.clock, kCancelPrefix,
          "automatic cancellation could not be kept in " + std::string(kPendingCancelFile) +
              "; it is kept while the program runs and written as soon as the file takes it");
  return AddResult::kUnstored;
}

// Writes what the file could not take before, oldest first, in order.
void AutoCancellation::RetryUnstored() {
  while (!unstored_.empty()) {
    const PendingLine& line = unstored_.front();
    // Stops at the first line the file refuses, so order is kept and the rest waits for the next
    // call.
    if (!store_.Add(line.wire)) return;
    // store_.Add takes only the wire, so tries counted or a mark set while the line lived in
    // memory are copied onto the file's line.
    if (line.tries > 0 || !line.active()) {
      PendingLine kept = line;
      store_.Update(kept.wire, [&](PendingLine& l) { l = kept; });
    }
    unstored_.erase(unstored_.begin());
  }
}

std::vector<PendingLine> AutoCancellation::AllLines() const {
  std::vector<PendingLine> lines = store_.Lines();
  lines.insert(lines.end(), unstored_.begin(), unstored_.end());
  return lines;
}

// A line barred in this run is not counted, even while the file still shows it active.
size_t AutoCancellation::pending() const {
  std::vector<PendingLine> lines = AllLines();
  return static_cast<size_t>(std::count_if(lines.begin(), lines.end(), [&](const PendingLine& l) {
    return l.active() && barred_.count(l.wire) == 0;
  }));
}

size_t AutoCancellation::set_aside() const {
  std::vector<PendingLine> lines = AllLines();
  return static_cast<size_t>(std::count_if(lines.begin(), lines.end(), [&](const PendingLine& l) {
    auto barred = barred_.find(l.wire);
    // A barred line counts when its mark is non-empty; an empty mark means confirmed and awaiting
    // removal, so it counts as neither pending nor set aside.
    return barred == barred_.end() ? !l.active() : !barred->second.empty();
  }));
}

void AutoCancellation::ChangeLine(const std::string& wire, const std::function<void(PendingLine&)>& change) {
  auto unstored = std::find_if(unstored_.begin(), unstored_.end(), [&](const PendingLine& l) { return l.wire == wire; });
  if (unstored != unstored_.end()) {
    change(*unstored);
    return;
  }
  if (!store_.Update(wire, change)) {
    LogNote(services_.files, services_.clock, kCancelPrefix,
            "a pending cancellation's mark could not be written to " + std::string(kPendingCancelFile));
  }
}

// Marks the line in memory or the file, bars it for the rest of the run and writes an attention
// line to the day's log.
void AutoCancellation::SetAside(const std::string& wire, std::string_view reason, const std::string& plain,
                                int tries) {
  ChangeLine(wire, [&](PendingLine& l) { l.aside = std::string(reason); });
  // Whether or not the mark reached the file, this run never sends it again.
  barred_[wire] = std::string(reason);
  LogNote(services_.files, services_.clock, kAttentionPrefix, AsideText(reason, plain, tries));
}

void AutoCancellation::CountTry(const std::string& wire, const std::string& plain) {
  int tries = 0;
  ChangeLine(wire, [&](PendingLine& l) { tries = ++l.tries; });
  // When the count written by the change reaches kMaxTries, the line is set aside and the log
  // shows that count.
  if (tries >= kMaxTries) SetAside(wire, kAsideUnsettled, plain, tries);
}

void AutoCancellation::ApprovalAccepted(const std::string& card, const std::string& amount) {
  for (const PendingLine& line : AllLines()) {
    // Only active lines are matched; each is decoded to compare its card and amount, and one that
    // does not decode is left for TakeRound to set aside.
    if (!line.active()) continue;
    std::optional<CancellationFrame> frame = DecodeCancellation(services_.cipher, services_.files, line.wire);
    if (frame && frame->card() == card && frame->amount() == amount)
      SetAside(line.wire, kAsideApproved, frame->plain, line.tries);
  }
}

// The lines of this round: the active ones, each decoded; one that does not
// decode is set aside at once.
std::vector<AutoCancellation::RoundLine> AutoCancellation::TakeRound() {
  std::vector<RoundLine> round;
  for (const PendingLine& line : AllLines()) {
    // The copy from AllLines does not show the mark just set, but barred_ now holds the line, so
    // the check below keeps it out of the round.
    if (line.damaged && line.aside.empty()) SetAside(line.wire, kAsideDamaged, {}, line.tries);
    if (!line.active()) continue;
    if (auto barred = barred_.find(line.wire); barred != barred_.end()) {
      // What the file did not take before: its mark, or its removal.
      const std::string mark = barred->second;
      // For a confirmed line (empty mark) the removal is tried again and, once it succeeds, the
      // line is no longer barred; a set-aside mark is rewritten but stays barred. Either way the
      // line is skipped.
      if (mark.empty() ? store_.Remove(line.wire) : store_.Update(line.wire, [&](PendingLine& l) { l.aside = mark; }))
        if (mark.empty()) barred_.erase(barred);
      continue;
    }
    // Decoded afresh each round against the current settings, so a line whose merchant number no
    // longer matches is set aside here.
    std::optional<CancellationFrame> frame = DecodeCancellation(services_.cipher, services_.files, line.wire);
    if (!frame) {
      SetAside(line.wire, kAsideUndecodable, {}, line.tries);
      continue;
    }
    round.push_back({line.wire, std::move(*frame)});
  }
  return round;
}

void AutoCancellation::Send() {
  if (busy_) return;
  // With kNoWait, another terminal holding the lock ends this call at once with kBusy; the lines
  // wait for the next Send.
  round_lock_ = services_.locks.Take(kPendingCancelLock, kNoWait);
  if (!round_lock_) {
    LogNote(services_.files, services_.clock, kCancelPrefix,
            "pending cancellations not sent: another terminal of this PC is sending them");
    if (handlers_.finished) handlers_.finished(RoundEnd::kBusy);
    return;
  }
  RetryUnstored();
  round_ = TakeRound();
  unsettled_ = false;
  busy_ = true;
  SendNext();
}

void AutoCancellation::Stop() {
  timer_->SetEnabled(false);
  socket_.Close();
  round_.clear();
  // With current_ gone, a late timer or socket event reaches Conclude and is ignored; finished is
  // not called.
  current_.reset();
  busy_ = false;
  round_lock_.reset();
}

void AutoCancellation::SendNext() {
  // An empty round, such as nothing pending, ends at once: the lock is released and finished
  // reports kSettled.
  if (round_.empty()) {
    busy_ = false;
    round_lock_.reset();
    if (handlers_.finished) handlers_.finished(unsettled_ ? RoundEnd::kUnsettled : RoundEnd::kSettled);
    return;
  }
  current_ = std::move(round_.front());
  round_.erase(round_.begin());
  reached_ = false;
  // The whole cancellation, connecting included, has the answer's time.
  StartCountdown(*timer_, kResponseTimeout);
  socket_.Open();
}

void AutoCancellation::OnConnected() {
  if (!current_) return;
  LogTelegram(services_.files, services_.clock, kSendPrefix, current_->frame.plain, Exchange::kTransaction,
              Direction::kRequest);
  // A failed send leaves reached_ false, so Conclude counts no try and clears the rest of the
  // round.
  if (socket_.SendWire(current_->wire) != TelegramStatus::kOk)
    return Conclude({Kind::kUnknown, Why::kUnreachable, {}, false});
  reached_ = true;
}

void AutoCancellation::OnResponse(const ReceivedTelegram& received) {
  if (received.status == TelegramStatus::kClosed) return Conclude({Kind::kUnknown, Why::kNoAnswer, {}, false});
  if (!IsReadableTransactionAnswer(received)) return Conclude({Kind::kUnknown, Why::kUnreadable, {}, false});
  // Any readable code starts as kRefused, counts a try and keeps the line; only kAcceptedCode, or
  // the two codes above, take it out.
  CancellationOutcome outcome{Kind::kRefused, Why::kNone, ReadTransactionResponse(received.text), false};
  const std::string& code = outcome.answer.RespCode;
  if (code == kAcceptedCode) outcome.kind = Kind::kCancelled;
  if (code == kNoOriginal || code == kAlreadyCancelled) outcome.kind = Kind::kNotStanding;
  Conclude(std::move(outcome));
}

void AutoCancellation::Conclude(CancellationOutcome outcome) {
  if (!current_) return;  // nothing on the wire: a late event
  timer_->SetEnabled(false);
  socket_.Close();
  RoundLine line = std::move(*current_);
  current_.reset();
  LogNote(services_.files, services_.clock, kCancelPrefix, LogText(outcome));
  if (outcome.kind == Kind::kCancelled || outcome.kind == Kind::kNotStanding) {
    Confirmed(line.wire);
  } else {
    // A try is counted only when the wire reached the server; an unreachable server never brings a
    // line nearer to being set aside.
    if (reached_) {
      CountTry(line.wire, line.frame.plain);
      // CountTry may have barred it on reaching kMaxTries; the handler then learns this was its
      // last try.
      outcome.set_aside = barred_.count(line.wire) > 0;
    }
    // A refused answer was readable, so only an unknown outcome makes the round unsettled.
    if (outcome.kind == Kind::kUnknown) unsettled_ = true;
    // No connection: the others would fare no better. They stay pending.
    if (outcome.kind == Kind::kUnknown && !reached_) round_.clear();
  }
  if (handlers_.outcome) handlers_.outcome(outcome);
  SendNext();
}

void AutoCancellation::Confirmed(const std::string& wire) {
  auto unstored = std::find_if(unstored_.begin(), unstored_.end(), [&](const PendingLine& l) { return l.wire == wire; });
  if (unstored != unstored_.end()) {
    unstored_.erase(unstored);
    return;
  }
  // While the empty mark stands, TakeRound retries the removal in later rounds.
  if (!store_.Remove(wire)) {
    // Never sent again all the same: a later approval of its card and amount
    // must not be cancelled by it.
    barred_[wire] = "";
    LogNote(services_.files, services_.clock, kCancelPrefix,
            "a confirmed cancellation could not be taken out of " + std::string(kPendingCancelFile));
  }
}

}  // namespace morvalen::approval
