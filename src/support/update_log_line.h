#pragma once
// One line of the update programs' daily log, read back by the layout the log
// writer gives it: bracketed fields "[ text ] " of fixed widths, padded with
// blanks: the version (level 5 only), the time, the handle (level 2 and up),
// the type, the function name (level 4 and up), the result code, the
// delimiter "##" and the message. A message with a line break goes on over
// further lines until one ends with the closing " ] ". Lines written before
// the layout was set carry time, type, result and message without brackets.
//
// Reading never fails: what is not an entry, a start header or a blank line
// is kOther, for the caller to take as a continuation or count as unreadable.
#include <string_view>

namespace morvalen::support {

struct UpdateLogLine {
  enum class Kind { kEntry, kStartHeader, kBlank, kOther };
  Kind kind = Kind::kOther;
  // kEntry: milliseconds after midnight.
  int time_ms = -1;
  // kEntry: the fields without their padding (empty when the level leaves
  // them out). The views point into the line.
  std::string_view version, type, function, result, message;
  // kEntry: the message's closing bracket is on this line.
  bool message_closed = false;
  // kStartHeader: the program named in it ("Tollex", "Tollink").
  std::string_view program;
};

// `line` without its line end.
UpdateLogLine ReadUpdateLogLine(std::string_view line);

// "HH:MM:SS.ZZZ" as milliseconds after midnight; -1 when it is not a time.
int ParseLogTime(std::string_view text);

// A message line that continues an entry: its text, and whether the entry's
// closing bracket ends it.
struct MessageContinuation {
  std::string_view text;
  bool closed = false;
};
MessageContinuation ReadContinuation(std::string_view line);

}  // namespace morvalen::support
