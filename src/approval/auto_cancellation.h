#pragma once
// The automatic cancellation "0600" of an approval whose outcome is unknown:
// it got no answer in time, or an answer that could not be read, so the card
// may have been charged. The cancellation is built at that moment from the
// approval's own request, encrypted, and kept pending (pending_cancellations.h)
// until the server confirms it. Its answer is read like any other.
//
// The telegram names the approval it cancels only by card and amount, so a
// cancellation sent at the wrong moment can cancel another sale. Hence:
// - A round sends every pending line on its own socket, each bounded, connect
//   included, by kResponseTimeout; one line's trouble never holds the others.
//   A round stops early only when no connection can be made. It runs under
//   the machine-wide lock of the file, so two terminals of one PC never send
//   the same line at once.
// - A line that is no automatic cancellation of this terminal (damaged,
//   encrypted under another key) is never sent; one that reached the server
//   kMaxTries times without being let go, or whose card and amount were
//   approved since it was made, is not sent again. Each is set aside: it stays
//   in the file, marked, for a person to settle, and the day's log has an
//   "[ E " line for it.
// - The round's end says whether every line sent got a readable answer: only
//   then may an approval follow it.
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "approval/cancellation_frame.h"
#include "approval/countdown_timer.h"
#include "approval/pending_cancellations.h"
#include "approval/telegram_connection.h"
#include "approval/terminal_services.h"
#include "approval/transaction_telegram.h"

namespace morvalen::approval {

struct CancellationOutcome {
  enum class Kind {
    kCancelled,    // "00": the approval is cancelled
    kNotStanding,  // "22" no such approval, "23" already cancelled: it does not stand
    kRefused,      // any other code: it may still stand; kept pending
    kUnknown,      // no connection, no answer or none that could be read; kept pending
  };
  enum class Why { kNone, kUnreachable, kNoAnswer, kUnreadable };
  Kind kind = Kind::kUnknown;
  Why why = Why::kNone;       // kUnknown only
  TransactionFields answer;   // the answer read (kCancelled, kNotStanding, kRefused)
  bool set_aside = false;     // this was its last try: it now needs a person
};

// How a round ended.
enum class RoundEnd {
  kSettled,    // every line sent got a readable answer
  kUnsettled,  // one got none, or could not be sent: its outcome is unknown
  kBusy,       // another terminal of this PC is sending them: nothing was sent
};

// What Add did with a new cancellation.
enum class AddResult {
  kStored,    // pending in the file
  kUnstored,  // the file could not take it: pending in memory, written later
  kNotBuilt,  // the cipher library gave no cipher text: nothing can be sent
};

class AutoCancellation {
 public:
  struct Handlers {
    std::function<void(const CancellationOutcome&)> outcome;  // one per cancellation sent
    std::function<void(RoundEnd)> finished;                   // the round has ended
  };

  AutoCancellation(TerminalServices& services, Handlers handlers);

  // Builds the cancellation of the approval sent with `approval` and keeps it
  // pending (logged when it is not built or not stored).
  AddResult Add(const TransactionInputs& approval);
  // Sends the pending cancellations in turn; `finished` follows the last
  // outcome, at once when none is pending.
  void Send();
  // Ends a round under way; what has not been confirmed stays pending.
  void Stop();
  // An approval of this card and amount was accepted: every pending
  // cancellation of both, made before it, is set aside and never sent.
  void ApprovalAccepted(const std::string& card, const std::string& amount);

  // Lines to send, this round's included until confirmed.
  size_t pending() const;
  // Lines set aside for a person.
  size_t set_aside() const;
  // Pending cancellations the file could not take yet.
  size_t unstored() const { return unstored_.size(); }

 private:
  struct RoundLine {
    std::string wire;
    CancellationFrame frame;
  };
  std::vector<PendingLine> AllLines() const;
  void RetryUnstored();
  std::vector<RoundLine> TakeRound();
  void SetAside(const std::string& wire, std::string_view reason, const std::string& plain, int tries);
  void CountTry(const std::string& wire, const std::string& plain);
  void ChangeLine(const std::string& wire, const std::function<void(PendingLine&)>& change);
  void SendNext();
  void OnConnected();
  void OnResponse(const ReceivedTelegram& received);
  void Conclude(CancellationOutcome outcome);
  void Confirmed(const std::string& wire);

  TerminalServices& services_;
  Handlers handlers_;
  PendingCancellations store_;
  // Cancellations the file could not take; sent all the same while the
  // program runs, and written as soon as the file takes them.
  std::vector<PendingLine> unstored_;
  // Lines this run never sends again, by wire, with the mark the file should
  // carry ("" for one confirmed, to be taken out): the file may not have
  // taken the change.
  std::map<std::string, std::string> barred_;
  std::vector<RoundLine> round_;  // to send, in order
  std::optional<RoundLine> current_;  // on the wire now
  bool reached_ = false;              // current_ left on a connected socket
  bool unsettled_ = false;
  bool busy_ = false;
  std::unique_ptr<platform::FileLock> round_lock_;
  std::unique_ptr<platform::Timer> timer_;
  TelegramConnection socket_;  // sckMain2
};

}  // namespace morvalen::approval
