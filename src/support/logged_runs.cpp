/*
 * Turns the update program's log lines into runs. LoggedRunFinder is fed file by file through
 * StartFile and line by line through Line: a start header closes the open run and starts a new
 * one, and entries go to Entry, which tracks times, version, kept errors and crash state. Entry
 * also dispatches step lines, sent and received telegrams and the start markers. Requests R102,
 * R104 and R204 record each program's versions and reported results, while download steps are kept
 * as evidence that fills only unreported parts when CloseRun runs. CloseRun and DecideOutcome set
 * reached_end, service_off and the outcome; Finish closes the last run and hands over all runs
 * with the file byte spans they came from.
 */
#include "support/logged_runs.h"

#include <algorithm>

#include "approval/result_lines.h"
#include "common/log_writer.h"
#include "platform/crash_trace.h"
#include "protocol/result_texts.h"
#include "protocol/telegram_layout.h"

namespace morvalen::support {
namespace {

constexpr std::string_view kStepPrefix = "Update Process[";
constexpr std::string_view kSendPrefix = "Send(";
constexpr std::string_view kRecvPrefix = "Recv(";
// The window's start line, and the removal of the logon start that comes
// before it only when the update service is switched off.
constexpr std::string_view kProgramStartPrefix = "Program Start - ";
constexpr std::string_view kLogonStartRemoved = "UnRegister StartProgram - ";
// Steps 7 and 11 are the download steps whose lines serve as evidence for the update and the
// script part; step 13 counts as the last step.
constexpr int kDownloadUpdateStep = 7, kDownloadScriptStep = 11, kLastStep = 13;

bool Contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// A field of a request telegram as far as the logged line reaches.
std::string_view RequestField(std::string_view telegram, std::string_view name) {
  // A field that starts beyond the logged text gives an empty view; one cut short gives what is
  // there, since substr stops at the end.
  const protocol::FieldLayout& field = protocol::RequestField(name);
  if (field.offset >= telegram.size()) return {};
  return telegram.substr(field.offset, field.width);
}

// A program code 0..99 written in digits; -1 otherwise.
int ProgramCode(std::string_view field) {
  // Blanks are trimmed first. More than five characters, any non-digit or a value above 99 gives
  // -1, so " 06 " gives 6 and "100" gives -1. The length cap also keeps the sum from overflowing.
  const std::string text = approval::TrimBlanks(field);
  if (text.empty() || text.size() > 5) return -1;
  int code = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return -1;
    code = code * 10 + (c - '0');
  }
  return code <= 99 ? code : -1;
}

// An error message as the report shows it: a line break the log writer
// named ("<CR><LF>", "<CR>", "<LF>") reads as one blank, as the second line
// of an older log's message joins its first.
std::string ErrorText(std::string_view message) {
  std::string text;
  text.reserve(message.size());
  // At each position the names are tried longest first, so "a<CR><LF>b" becomes "a b" with one
  // blank, not two.
  for (std::size_t at = 0; at < message.size();) {
    std::size_t length = 0;
    for (std::string_view name : {"<CR><LF>", "<CR>", "<LF>"}) {
      if (message.substr(at).starts_with(name)) {
        length = name.size();
        break;
      }
    }
    if (length == 0) {
      text += message[at++];
    } else {
      text += ' ';
      at += length;
    }
  }
  return text;
}

// The telegram after "Send(150): " or "Recv(206): ", as its bytes: the log
// writes its control bytes by name ("<STX>"), older logs held them raw.
std::string LoggedTelegram(std::string_view message) {
  // The telegram starts after the first "): ". Without that marker, or when the unescaped text
  // does not begin with STX, the result is empty; Request then finds no 4-character type and
  // Response finds it too short.
  std::size_t colon = message.find("): ");
  if (colon == std::string_view::npos) return {};
  std::string telegram = common::UnescapeControlBytes(message.substr(colon + 3));
  return !telegram.empty() && telegram.front() == protocol::kSTX ? telegram : std::string{};
}

// A reported result: outcome 1 applied; 7 and 8 (latest already in use, or
// nothing set up) nothing to do; every other outcome failed.
PartResult Reported(std::string_view code) {
  PartResult part;
  part.code = approval::TrimBlanks(code);
  part.text = ResultCodeText(part.code);
  // The outcome is the fifth character of a five-character code; any other length counts as
  // failed.
  const char outcome = part.code.size() == 5 ? part.code[4] : '?';
  if (outcome == '1') part.kind = PartResult::Kind::kApplied;
  else if (outcome == '7' || outcome == '8') part.kind = PartResult::Kind::kNothingToDo;
  else part.kind = PartResult::Kind::kFailed;
  return part;
}

// A code with no known text also counts as no success.
bool IsSuccessCode(std::string_view code) {
  auto text = protocol::LookupResultText(code);
  return text && text->success;
}

// The step number of "Update Process[NN] - ...", -1 when there is none.
int StepNumber(std::string_view message) {
  // Only called on messages that start with the step prefix, so the substr stays in range.
  std::string_view rest = message.substr(kStepPrefix.size());
  std::size_t close = rest.find(']');
  return close == std::string_view::npos ? -1 : ProgramCode(rest.substr(0, close));
}

// The program code a step line names in its first parentheses ("...(06), ...").
int StepProgram(std::string_view message) {
  std::size_t open = message.find('(');
  if (open == std::string_view::npos) return -1;
  std::size_t close = message.find(')', open);
  // At most two characters may stand between the parentheses: "(06)" gives 6, "(106)" gives -1.
  if (close == std::string_view::npos || close - open - 1 > 2) return -1;
  return ProgramCode(message.substr(open + 1, close - open - 1));
}

}  // namespace

std::string ResultCodeText(std::string_view code) {
  auto text = protocol::LookupResultText(code);
  return text ? text->text : std::string();
}

PartResult::Kind ProgramResult::Overall() const {
  using Kind = PartResult::Kind;
  // Any failed part wins, then any applied part, then nothing to do; kNotReported only when
  // neither part was reported or inferred.
  if (update.kind == Kind::kFailed || script.kind == Kind::kFailed) return Kind::kFailed;
  if (update.kind == Kind::kApplied || script.kind == Kind::kApplied) return Kind::kApplied;
  if (update.kind == Kind::kNothingToDo || script.kind == Kind::kNothingToDo) return Kind::kNothingToDo;
  return Kind::kNotReported;
}

void DecideOutcome(LoggedRun& run) {
  using Kind = PartResult::Kind;
  // The order of the branches sets the precedence: a crash, then a final code that is no success,
  // then a failed program, then an unfinished run. For a failed program the reason stays empty
  // because its result already says why.
  run.reason.clear();
  auto failed = std::find_if(run.programs.begin(), run.programs.end(),
                             [](const ProgramResult& p) { return p.Overall() == Kind::kFailed; });
  if (run.ends_in_crash) {
    run.outcome = RunOutcome::kCrashed;
    run.reason = run.crash_text;
  } else if (!run.final_code.empty() && !IsSuccessCode(run.final_code)) {
    run.outcome = RunOutcome::kFailed;
    run.reason = run.final_code + " " + ResultCodeText(run.final_code);
  } else if (failed != run.programs.end()) {
    run.outcome = RunOutcome::kFailed;  // the program's result says why
  } else if (!run.reached_end && run.service_off && run.errors.empty()) {
    // A run that stopped early counts as service off only when no error was logged.
    run.outcome = RunOutcome::kServiceOff;
  } else if (!run.reached_end) {
    // An unfinished run with errors fails with the first kept error's text as its reason.
    run.outcome = run.errors.empty() ? RunOutcome::kUnfinished : RunOutcome::kFailed;
    if (!run.errors.empty()) run.reason = run.errors.front().text;
  } else {
    // A finished run counts as updated if any program applied something; otherwise, including when
    // no program was seen, as nothing to do.
    bool applied = std::any_of(run.programs.begin(), run.programs.end(),
                               [](const ProgramResult& p) { return p.Overall() == Kind::kApplied; });
    run.outcome = applied ? RunOutcome::kUpdated : RunOutcome::kNothingToDo;
  }
}

// The counter changes with each file, so AddSpan never joins spans from two files even when their
// offsets line up.
void LoggedRunFinder::StartFile(std::string path) {
  file_ = std::move(path);
  ++file_number_;
}

void LoggedRunFinder::AddSpan(const LinePlace& place) {
  std::vector<LogSpan>& spans = runs_.back().spans;
  // A line that continues the previous span byte for byte in the same file extends it; otherwise a
  // new span starts.
  if (!spans.empty() && span_file_number_ == file_number_ && spans.back().end == place.offset) {
    spans.back().end += place.length;
    return;
  }
  spans.push_back({file_, place.offset, place.offset + place.length});
  span_file_number_ = file_number_;
}

bool LoggedRunFinder::Line(std::string_view line, const LinePlace& place) {
  const UpdateLogLine read = ReadUpdateLogLine(line);
  bool unreadable = false;
  switch (read.kind) {
    // A header always ends the previous run. It is no message, so continuation state is reset.
    case UpdateLogLine::Kind::kStartHeader:
      CloseRun();
      StartRun(read.program);
      message_open_ = false;
      break;
    case UpdateLogLine::Kind::kBlank:
      message_open_ = false;
      break;
    case UpdateLogLine::Kind::kEntry:
      // The retention report is written before the header of its run.
      if (!open_ && read.type == "RS") return false;
      // Entries before any header open a run without a program name.
      if (!open_) StartRun({});
      message_open_ = !read.message_closed;
      message_is_error_ = false;
      Entry(read);
      break;
    case UpdateLogLine::Kind::kOther:
      // A line that is no entry continues the open message, and adds text only when that message
      // belongs to a kept error. With no message open the line counts as unreadable for the open
      // run.
      if (message_open_) {
        MessageContinuation more = ReadContinuation(line);
        if (message_is_error_ && !more.text.empty()) AddErrorText(more.text);
        message_open_ = !more.closed;
      } else {
        unreadable = true;
        if (open_) ++runs_.back().unreadable_lines;
      }
      break;
  }
  // While a run is open, every line, unreadable or not, goes into its spans.
  if (open_) AddSpan(place);
  return unreadable;
}

// Closes the last run so its outcome is decided before the runs are moved out.
std::vector<LoggedRun> LoggedRunFinder::Finish() {
  CloseRun();
  return std::move(runs_);
}

// The kept error line's text goes on (a second line of an older log's
// message joins it after a blank), up to kKeptTextLimit bytes.
void LoggedRunFinder::AddErrorText(std::string_view message) {
  std::string& text = runs_.back().errors.back().text;
  // With limit L and n bytes already kept, at most L - n + L/2 message bytes are converted,
  // leaving room for named line breaks that shrink to one blank. The result, including its joining
  // blank, is then cut to L - n.
  if (text.size() >= kKeptTextLimit) return;
  std::string more = ErrorText(message.substr(0, kKeptTextLimit - text.size() + kKeptTextLimit / 2));
  if (!text.empty()) more.insert(0, " ");
  text += more.substr(0, kKeptTextLimit - text.size());
}

void LoggedRunFinder::StartRun(std::string_view program) {
  LoggedRun run;
  run.program = std::string(program);
  run.date = date_;
  runs_.push_back(std::move(run));
  // -1 matches no file number, so the new run's first line starts a new span.
  span_file_number_ = -1;
  open_ = true;
  telegrams_seen_ = last_step_seen_ = false;
  program_start_seen_ = logon_start_removed_early_ = false;
  steps_.clear();
}

void LoggedRunFinder::Entry(const UpdateLogLine& entry) {
  LoggedRun& run = runs_.back();
  const bool retention = entry.type[0] == 'R' && entry.type == "RS";
  // Retention lines never move the start or end time, and a negative time leaves both unchanged.
  if (!retention && entry.time_ms >= 0) {
    if (run.start_ms < 0) run.start_ms = entry.time_ms;
    run.end_ms = entry.time_ms;
  }
  if (run.version.empty() && !entry.version.empty()) run.version = std::string(entry.version);
  // Only the first kErrorLinesKept E1 lines are kept with their text; later ones are only counted,
  // and their continuations are not added.
  const bool error = entry.type[0] == 'E' && entry.type == "E1";
  if (error) {
    if (run.errors.size() < kErrorLinesKept) {
      run.errors.push_back({entry.time_ms, std::string(entry.function), {}});
      AddErrorText(entry.message);
      message_is_error_ = true;
    } else {
      ++run.errors_not_kept;
    }
  }
  if (!retention) {
    // Every non-retention entry sets this anew, so it stays true only when the run's last such
    // entry is a crash error.
    run.ends_in_crash = error && platform::IsCrashMessage(entry.message);
    if (run.ends_in_crash) run.crash_text = ErrorText(entry.message);
  }
  // Most lines are none of these: their first character tells at once.
  const std::string_view message = entry.message;
  if (message.empty()) return;
  if (message[0] == kStepPrefix[0] && message.starts_with(kStepPrefix)) {
    Step(message);
  } else if (message[0] == kSendPrefix[0] && message.starts_with(kSendPrefix)) {
    Request(LoggedTelegram(message));
  } else if (message[0] == kRecvPrefix[0] && message.starts_with(kRecvPrefix)) {
    Response(LoggedTelegram(message));
  } else if (message.starts_with(kProgramStartPrefix)) {
    // Removing the logon start counts only when it comes before any Program Start line.
    program_start_seen_ = true;
  } else if (message.starts_with(kLogonStartRemoved) && !program_start_seen_) {
    logon_start_removed_early_ = true;
  }
}

void LoggedRunFinder::Request(std::string_view telegram) {
  std::string_view type = RequestField(telegram, "MSG_TYPE");
  // A type that is not four characters starting with R is skipped and does not mark telegrams as
  // seen.
  if (type.size() != 4 || type[0] != 'R') return;  // the upload's announcement and parts
  telegrams_seen_ = true;
  LoggedRun& run = runs_.back();
  // R301 carries the run's final code, which DecideOutcome checks.
  if (type == "R301") {
    run.final_code = approval::TrimBlanks(RequestField(telegram, "RESULT_CODE"));
    return;
  }
  const int code = ProgramCode(RequestField(telegram, "PROGRAM_CODE"));
  if (code < 0) return;
  // R102 gives the starting version; R104 gives the update result with its from and to versions;
  // R204 gives the script result.
  if (type == "R102") {
    Program(code).from_version = approval::TrimBlanks(RequestField(telegram, "PROGRAM_VERS"));
  } else if (type == "R104") {
    ProgramResult& program = Program(code);
    program.update = Reported(RequestField(telegram, "RESULT_CODE"));
    program.from_version = approval::TrimBlanks(RequestField(telegram, "PROGRAM_VERS"));
    program.to_version = approval::TrimBlanks(RequestField(telegram, "REMARK_01"));
  } else if (type == "R204") {
    Program(code).script = Reported(RequestField(telegram, "RESULT_CODE"));
  }
}

void LoggedRunFinder::Response(std::string_view telegram) {
  if (telegram.size() < 5) return;
  telegrams_seen_ = true;
  // The type follows the STX byte, and A301 marks the run as finished.
  if (telegram.substr(1, 4) == "A301") runs_.back().reached_end = true;
}

void LoggedRunFinder::Step(std::string_view message) {
  const int step = StepNumber(message);
  if (step == kLastStep) {
    last_step_seen_ = true;
    return;
  }
  // Only steps 5 to 12 name a program. Each one registers its program, even when the step is not a
  // download.
  if (step < 5 || step > 12) return;
  const int code = StepProgram(message);
  if (code < 0) return;
  Program(code);
  if (step != kDownloadUpdateStep && step != kDownloadScriptStep) return;
  auto found = std::find_if(steps_.begin(), steps_.end(), [&](const StepEvidence& e) { return e.code == code; });
  if (found == steps_.end()) {
    steps_.emplace_back();
    found = steps_.end() - 1;
    found->code = code;
  }
  // A line containing "Error(" counts as failed and one containing "Complete(" as downloaded. Only
  // the first failed line of each part is kept.
  const bool failed = Contains(message, "Error("), complete = Contains(message, "Complete(");
  if (step == kDownloadUpdateStep) {
    found->update_downloaded |= complete;
    if (failed && !found->update_failed) found->update_line = std::string(message);
    found->update_failed |= failed;
  } else {
    found->script_downloaded |= complete;
    if (failed && !found->script_failed) found->script_line = std::string(message);
    found->script_failed |= failed;
  }
}

ProgramResult& LoggedRunFinder::Program(int code) {
  std::vector<ProgramResult>& programs = runs_.back().programs;
  auto found = std::find_if(programs.begin(), programs.end(), [&](const ProgramResult& p) { return p.code == code; });
  if (found != programs.end()) return *found;
  // Programs stay in the order they were first mentioned.
  programs.push_back(ProgramResult{code, {}, {}, {}, {}});
  return programs.back();
}

void LoggedRunFinder::CloseRun() {
  if (!open_) return;
  LoggedRun& run = runs_.back();
  // Below level 2 the results are not logged: the download steps tell.
  auto from_steps = [](PartResult& part, bool downloaded, bool failed, const std::string& line) {
    if (part.kind != PartResult::Kind::kNotReported) return;
    if (failed) part = {PartResult::Kind::kFailed, {}, line};
    else if (downloaded) part.kind = PartResult::Kind::kApplied;
  };
  for (const StepEvidence& e : steps_) {
    ProgramResult& program = Program(e.code);
    from_steps(program.update, e.update_downloaded, e.update_failed, e.update_line);
    from_steps(program.script, e.script_downloaded, e.script_failed, e.script_line);
  }
  // Without any telegram, reaching the last step is taken as reaching the end.
  if (!telegrams_seen_ && last_step_seen_) run.reached_end = true;
  // Service off means the logon start was removed and no Program Start line came in the run.
  run.service_off = logon_start_removed_early_ && !program_start_seen_;
  DecideOutcome(run);
  open_ = false;
  message_open_ = false;
}

}  // namespace morvalen::support
