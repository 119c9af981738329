#pragma once
// A day of the card terminal in its telegram log: approvals, cancellations
// and refusals by count and amount, and the requests that got no answer. Each
// request ("[ Send " line) is paired with the response ("[ Resp ") that
// follows it; a "[ Fail " line says the request did not leave. What a request
// was follows its own message type, not the response's, which the server
// fills as it likes. Card numbers are never taken from the lines.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "support/log_files.h"
#include "support/log_line_reader.h"

namespace morvalen::support {

struct CountAndAmount {
  int count = 0;
  std::int64_t won = 0;
  void Add(std::int64_t amount) {
    ++count;
    won += amount;
  }
};

struct TerminalDay {
  LogDate date;
  int first_ms = -1, last_ms = -1;  // times of the first and last line, milliseconds after midnight
  CountAndAmount approvals, cancellations, refusals;
  CountAndAmount unanswered;  // approvals and cancellations (amounts) and other requests (count only)
  int automatic_cancellations = 0;  // sent after an approval got no answer; never answered
  int balance_inquiries = 0, card_inquiries = 0, logins = 0, not_sent = 0;
  std::map<std::string, int> refusal_codes;  // response code -> count
  int unreadable_lines = 0;
};

class TerminalDayReader {
 public:
  explicit TerminalDayReader(LogDate date) { day_.date = date; }
  // A day's file: only one per day.
  void StartFile(std::string_view) {}
  // `line` without its line end; true when it was unreadable.
  bool Line(std::string_view line, const LinePlace& = {});
  TerminalDay Finish();

 private:
  void Request(std::string_view frame);
  void Respond(std::string_view frame);
  void Unanswered();

  TerminalDay day_;
  struct Pending {
    std::string type;  // "0500", "0600", ...
    std::int64_t amount = 0;
  };
  bool pending_ = false;
  Pending request_;
};

}  // namespace morvalen::support
