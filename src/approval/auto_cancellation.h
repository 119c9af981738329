#pragma once
// The automatic cancellation "0600" of an approval whose outcome is unknown:
// it got no answer in time, or an answer that could not be read, so the card
// may have been charged. The cancellation is built at that moment from the
// approval's own request, encrypted, and kept pending (pending_cancellations.h)
// until the server confirms it. Its answer is read like any other.
//
// Pending cancellations are sent one after the other on their own socket, each
// awaited for kResponseTimeout, whenever Send is asked for: after the time-out
// or unreadable answer itself, when the main window opens (a cancellation left
// by an earlier run) and before each approval. A round stops at the first
// cancellation without an answer: the server is not answering, and the rest
// would only wait as long.
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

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
};

class AutoCancellation {
 public:
  struct Handlers {
    std::function<void(const CancellationOutcome&)> outcome;  // one per cancellation sent
    std::function<void()> finished;                           // the round has ended
  };

  AutoCancellation(TerminalServices& services, Handlers handlers);

  // Builds the cancellation of the approval sent with `approval` and keeps it
  // pending. False when the cipher library gave no cipher text (logged):
  // nothing can be sent then.
  bool Add(const TransactionInputs& approval);
  // Sends the pending cancellations in turn; `finished` follows the last
  // outcome, at once when none is pending.
  void Send();
  // Ends a round under way; what has not been confirmed stays pending.
  void Stop();

  // Pending ones, this round's included until confirmed.
  size_t pending() const;

 private:
  void SendNext();
  void OnConnected();
  void OnResponse(const ReceivedTelegram& received);
  void Conclude(CancellationOutcome outcome);
  void Confirmed(const std::string& wire);

  TerminalServices& services_;
  Handlers handlers_;
  PendingCancellations store_;
  // Cancellations the file could not take; sent all the same while the
  // program runs.
  std::vector<std::string> unstored_;
  // Plain frames of cancellations built in this run, for the log line of
  // their first sending.
  std::vector<std::pair<std::string, std::string>> unlogged_;  // wire, plain
  std::vector<std::string> round_;  // to send, in order
  std::string current_;             // on the wire now
  bool busy_ = false;
  std::unique_ptr<WindowTimer> timer_;
  TelegramConnection socket_;  // sckMain2
};

}  // namespace morvalen::approval
