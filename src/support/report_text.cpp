/*
 * Turns report values into the UTF-8 wording shared by the table and the page: clock times and run
 * lengths from milliseconds after midnight, program names, one-line program summaries built from
 * an update part and a script part, run reasons, won amounts with thousands separators, and
 * refusal-code lists. Any text taken from a log passes through LogText, which replaces control
 * bytes before converting from the ANSI code page. The functions keep no shared state and can be
 * called in any order.
 */
#include "support/report_text.h"

#include <cstdio>

#include "approval/response_codes.h"
#include "common/managed_programs.h"
#include "platform/text_codec.h"

namespace morvalen::support {
namespace {

// 86,400,000 ms. Duration adds it before the modulo so that an end time past midnight still gives
// a positive length.
constexpr int kDayMs = 24 * 60 * 60 * 1000;

// The detail of a result text: what follows its first "- " ("업데이트 결과
// 전송 - 최신버전 사용중" -> "최신버전 사용중"); the whole text without one.
std::string_view Detail(std::string_view text) {
  // Only the first "- " splits, so "a - b - c" gives "b - c".
  std::size_t dash = text.find("- ");
  return dash == std::string_view::npos ? text : text.substr(dash + 2);
}

std::string CodeAndText(const PartResult& part, bool detail_only) {
  // Without a code only the text is shown; with a code but an empty text (or empty detail) only
  // the code, e.g. "E12".
  if (part.code.empty()) return LogText(part.text);
  std::string_view text = detail_only ? Detail(part.text) : std::string_view(part.text);
  return text.empty() ? part.code : part.code + " " + LogText(text);
}

std::string UpdatePart(const ProgramResult& program, std::string_view arrow) {
  using Kind = PartResult::Kind;
  switch (program.update.kind) {
    case Kind::kApplied:
      if (program.to_version.empty()) return "updated";
      return "updated " + LogText(program.from_version.empty() ? "?" : program.from_version) + " " +
             std::string(arrow) + " " + LogText(program.to_version);
    case Kind::kNothingToDo:
      return "nothing to do (" + CodeAndText(program.update, true) + ")";
    case Kind::kFailed:
      return "update failed: " + CodeAndText(program.update, false);
    case Kind::kNotReported:
      // An unreported update yields an empty text, which ProgramSummary leaves out.
      break;
  }
  return {};
}

std::string ScriptPart(const ProgramResult& program) {
  using Kind = PartResult::Kind;
  switch (program.script.kind) {
    case Kind::kApplied:
      return "script applied";
    case Kind::kFailed:
      return "script failed: " + CodeAndText(program.script, false);
    // Only applied and failed scripts produce wording; "nothing to do" for a script is not shown.
    case Kind::kNothingToDo:
    case Kind::kNotReported:
      break;
  }
  return {};
}

}  // namespace

std::string OutcomeName(RunOutcome outcome) {
  switch (outcome) {
    case RunOutcome::kUpdated: return "updated";
    case RunOutcome::kNothingToDo: return "nothing to do";
    case RunOutcome::kFailed: return "failed";
    case RunOutcome::kUnfinished: return "unfinished";
    case RunOutcome::kServiceOff: return "service off";
    case RunOutcome::kCrashed: return "crashed";
  }
  // Reached only for a value outside the listed enumerators.
  return {};
}

std::string ClockTime(int ms) {
  // Any negative value, not only -1, means the time is unknown.
  if (ms < 0) return "--:--:--";
  char text[16];
  // Example: 45,296,789 ms gives "12:34:56"; ClockTimeMs appends ".789".
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", ms / 3600000, ms / 60000 % 60, ms / 1000 % 60);
  return text;
}

std::string ClockTimeMs(int ms) {
  if (ms < 0) return "--:--:--.---";
  char text[16];
  std::snprintf(text, sizeof text, "%s.%03d", ClockTime(ms).c_str(), ms % 1000);
  return text;
}

std::string Duration(int start_ms, int end_ms) {
  if (start_ms < 0 || end_ms < 0) return {};
  // Example: start 23:59:30 (86,370,000) and end 00:01:00 (60,000) give 60,000 - 86,370,000 +
  // 86,400,000 = 90,000 ms, so 90 s and "1:30". Equal times give "0:00", not a full day.
  int seconds = ((end_ms - start_ms + kDayMs) % kDayMs) / 1000;
  char text[24];
  if (seconds >= 3600) {
    std::snprintf(text, sizeof text, "%d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
  } else {
    // Minutes are not zero-padded below an hour: 75 s gives "1:15".
    std::snprintf(text, sizeof text, "%d:%02d", seconds / 60, seconds % 60);
  }
  return text;
}

std::string ProgramName(const LoggedRun& run) {
  std::string name = run.program.empty() ? "(no start header)" : LogText(run.program);
  if (!run.version.empty()) name += " " + LogText(run.version);
  return name;
}

std::string ProgramSummary(const ProgramResult& program, std::string_view arrow) {
  char number[8];
  // Two digits at least: code 6 becomes "[06]", followed by the program's name when
  // common::ProgramName knows one.
  std::snprintf(number, sizeof number, "%02d", program.code);
  const std::string_view name = common::ProgramName(program.code);
  const std::string code = "[" + std::string(number) + (name.empty() ? "" : " " + LogText(name)) + "]";
  std::string update = UpdatePart(program, arrow), script = ScriptPart(program);
  if (update.empty() && script.empty()) return code + " no result logged";
  std::string text = code;
  if (!update.empty()) text += " " + update;
  // The comma appears only when both parts are present; a script alone follows the code after a
  // blank.
  if (!script.empty()) text += (update.empty() ? " " : ", ") + script;
  return text;
}

std::string RunReason(const LoggedRun& run) {
  // The outcome is checked before the logged reason, so these two cases never show run.reason.
  if (run.outcome == RunOutcome::kUnfinished) return "the log ends before the run's end";
  if (run.outcome == RunOutcome::kServiceOff)
    return "the update service is switched off (UpdateServiceUsed=2): ended at its start, logon start removed";
  return LogText(run.reason);
}

std::string Won(std::int64_t won) {
  std::string digits = std::to_string(won < 0 ? -won : won), text;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes before each digit whose remaining count is a multiple of three: 1234567 gives
    // "1,234,567".
    if (i > 0 && (digits.size() - i) % 3 == 0) text += ',';
    text += digits[i];
  }
  return won < 0 ? "-" + text : text;
}

std::string RefusalCodes(const TerminalDay& day) {
  std::string text;
  // refusal_codes is a std::map, so codes come out in ascending string order.
  for (const auto& [code, count] : day.refusal_codes) {
    if (!text.empty()) text += ", ";
    std::string name = approval::ResponseCodeText(code);
    // A blank response code is shown as "(blank)"; the count follows the multiplication sign, e.g.
    // "17 ×2" plus the code's name when known.
    text += (code.empty() ? std::string("(blank)") : LogText(code)) + (name.empty() ? "" : " " + LogText(name)) +
            " \xC3\x97" + std::to_string(count);  // U+00D7 MULTIPLICATION SIGN
  }
  return text;
}

std::string LogText(std::string_view ansi) {
  std::string visible;
  visible.reserve(ansi.size());
  for (char c : ansi) {
    if (c == '\x02') {
      visible += "<STX>";
    } else if (c == '\x03') {
      visible += "<ETX>";
    } else if (static_cast<unsigned char>(c) < 0x20 || c == '\x7f') {
      visible += c == '\t' ? ' ' : '?';
    } else {
      visible += c;
    }
  }
  // The conversion runs after the substitutions, which are plain ASCII and pass through unchanged.
  return platform::AnsiToUtf8(visible);
}

}  // namespace morvalen::support
