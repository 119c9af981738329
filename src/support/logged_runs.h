#pragma once
// The runs of Tollex and Tollink in their daily log. A run begins at its
// start header and ends where the next one begins or the day's lines end (a
// run writes into the file of the day it started, so runs never span days).
// What a run did is read from its telegrams where the level logs them (the
// update and script results each program reported, the final request and the
// server's final confirmation), and from the run's step lines otherwise.
// Lines are taken by the log's layout, not by their wording: an error line of
// a kind not seen before is still an error line of its run.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "support/log_files.h"
#include "support/log_line_reader.h"
#include "support/update_log_line.h"

namespace morvalen::support {

// A stretch of bytes of one log file.
struct LogSpan {
  std::string file;
  std::uint64_t begin = 0, end = 0;
};

enum class RunOutcome {
  kUpdated,      // ended; at least one update or script was applied
  kNothingToDo,  // ended; nothing was due
  kFailed,       // a program or the run failed, or it stopped after an error
  kUnfinished,   // the log stops before the run's end, without an error
  kServiceOff,   // ended at its start: the update service is switched off
  kCrashed,      // the run's last line tells of a crash of its program
};

// What happened to an update or a script of one program.
struct PartResult {
  enum class Kind { kNotReported, kApplied, kNothingToDo, kFailed };
  Kind kind = Kind::kNotReported;
  std::string code;  // the result code the program reported ("CW141"); empty when not logged
  std::string text;  // its text, or the step line that told (ANSI)
};

struct ProgramResult {
  int code = 0;  // program code 0..99
  PartResult update, script;
  std::string from_version, to_version;  // of the update, as reported
  // Failed when either part failed; applied when either was applied.
  PartResult::Kind Overall() const;
};

// A run keeps its first "E1" lines, as many as a report shows, and counts
// the others: a log of millions of them costs no more memory than one of 50.
inline constexpr std::size_t kErrorLinesKept = 50;
// A kept line's text is cut after this many bytes: a report row shows a
// line, not a megabyte of a message that never closed.
inline constexpr std::size_t kKeptTextLimit = 2000;

// One logged line kept for the report (ANSI, on one line).
struct KeptLine {
  int time_ms = -1;
  std::string function;  // empty below level 4
  std::string text;
};

// One run of Tollex or Tollink as its log recorded it.
struct LoggedRun {
  std::string program;  // from the start header; empty for lines without one
  std::string version;  // the version field of its lines (level 5)
  LogDate date;
  int start_ms = -1, end_ms = -1;  // first and last line's time; -1 when none had one
  std::vector<ProgramResult> programs;  // in the order the run handled them
  std::string final_code;               // the result code of its final request, when logged
  bool reached_end = false;             // the server confirmed the end (or, below level 2, the last step ran)
  // It removed the logon start before the start line of its window, and
  // never logged that line: with the update service switched off, a start
  // ends there.
  bool service_off = false;
  bool ends_in_crash = false;           // its last entry is the line of a crash
  std::string crash_text;               // that line's text (ANSI), kept whether or not its E1 line is
  RunOutcome outcome = RunOutcome::kUnfinished;
  // Why the run failed when no program's result says it (ANSI): the final
  // request's code and text, or the first error line of a run that stopped.
  std::string reason;
  std::vector<KeptLine> errors;         // its first "E1" lines, kErrorLinesKept at most
  std::int64_t errors_not_kept = 0;     // its further "E1" lines
  int unreadable_lines = 0;
  std::vector<LogSpan> spans;           // where its lines are
  std::int64_t ErrorCount() const { return static_cast<std::int64_t>(errors.size()) + errors_not_kept; }
};

// Reads the lines of one day (the day's files one after the other) and cuts
// them into runs.
class LoggedRunFinder {
 public:
  explicit LoggedRunFinder(LogDate date) : date_(date) {}
  // The lines that follow come from this file.
  void StartFile(std::string path);
  // `line` without its line end, `place` where it stands in the file. Returns
  // true when the line was unreadable (neither an entry, a header, a blank
  // line nor the rest of a message begun on an earlier line).
  bool Line(std::string_view line, const LinePlace& place);
  // The day's runs, each with its outcome decided.
  std::vector<LoggedRun> Finish();

 private:
  void StartRun(std::string_view program);
  void Entry(const UpdateLogLine& entry);
  void Request(std::string_view telegram);
  void Response(std::string_view telegram);
  void Step(std::string_view message);
  void AddErrorText(std::string_view message);
  ProgramResult& Program(int code);
  void CloseRun();
  void AddSpan(const LinePlace& place);

  LogDate date_;
  std::string file_;
  int file_number_ = 0;
  int span_file_number_ = -1;  // the file of the open run's last span
  std::vector<LoggedRun> runs_;
  bool open_ = false;
  bool telegrams_seen_ = false, last_step_seen_ = false;
  bool program_start_seen_ = false, logon_start_removed_early_ = false;
  // Step-line evidence for programs whose result telegram is not logged.
  struct StepEvidence {
    int code = 0;
    bool update_downloaded = false, update_failed = false, script_downloaded = false, script_failed = false;
    std::string update_line, script_line;
  };
  std::vector<StepEvidence> steps_;
  // The message of the last entry goes on over further lines.
  bool message_open_ = false;
  bool message_is_error_ = false;
};

// The outcome of a finished run and the reason of a failure.
void DecideOutcome(LoggedRun& run);

// The text of a result code (ANSI), empty when it has none.
std::string ResultCodeText(std::string_view code);

}  // namespace morvalen::support
