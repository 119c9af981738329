#pragma once
// Why the connection of a run ended before the run did, and the exception a
// receive step throws when it cannot go on.
#include <stdexcept>
#include <string>
#include <string_view>

namespace morvalen::client {

// Why the connection of a run ended before the run did. Each ends the run as
// a failed connection does (UpdateProcess: -900); the log says which.
enum class RunBreak {
  kConnectionLost,  // the server closed the connection, or it failed
  kBlockStalled,    // no bytes of a file or script block within the stall limit
  kNoAnswer,        // a request not answered within the answer limit
  kBrokenBlock,     // a block that cannot be read on: a bad size line, bytes beyond it
};
// "Connection Lost", "Block Stalled", "No Answer", "Broken Block".
std::string_view RunBreakName(RunBreak why);
// The step text's word for it (UTF-8).
std::string_view RunBreakText(RunBreak why);

// A receive step that cannot go on: the run ends for this reason.
class RunBroken : public std::runtime_error {
 public:
  RunBroken(RunBreak why, const std::string& detail) : std::runtime_error(detail), why_(why) {}
  RunBreak why() const { return why_; }

 private:
  RunBreak why_;
};

}  // namespace morvalen::client
