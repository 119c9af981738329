#pragma once
// The wording the report's table and page share, in UTF-8. Texts from the
// logs (ANSI code page) are converted here.
#include <cstdint>
#include <string>
#include <string_view>

#include "support/terminal_days.h"
#include "support/logged_runs.h"

namespace morvalen::support {

std::string OutcomeName(RunOutcome outcome);
// "HH:MM:SS" of milliseconds after midnight; "--:--:--" for -1.
std::string ClockTime(int ms);
// "HH:MM:SS.ZZZ".
std::string ClockTimeMs(int ms);
// The run's length: "m:ss" or "h:mm:ss"; a run past midnight counts on into
// the next day. Empty when a time is missing.
std::string Duration(int start_ms, int end_ms);
// "Tollex 1.0.0.1"; "(no start header)" for lines without one.
std::string ProgramName(const LoggedRun& run);
// "[06] updated 1.0.0.1 -> 1.0.0.2, script applied" with the given arrow.
std::string ProgramSummary(const ProgramResult& program, std::string_view arrow);
// Why the run failed, or that its log stops early; empty otherwise.
std::string RunReason(const LoggedRun& run);
// "12,345".
std::string Won(std::int64_t won);
// "17 미등록카드번호 ×2" for each refusal code, joined with ", ".
std::string RefusalCodes(const TerminalDay& day);
// Log text (ANSI) as UTF-8 on one line: control bytes shown as <STX>, <ETX> or "?".
std::string LogText(std::string_view ansi);

}  // namespace morvalen::support
