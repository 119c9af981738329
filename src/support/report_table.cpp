/*
 * Renders the report as fixed-width plain text in three blocks, in this order: the update runs
 * under a headline of counts by outcome, the card terminal days, and the files read. Each block
 * appends to one output string. Cell pads columns left-aligned with two spaces after, and Right
 * pads them right-aligned with no gap. Lines under a row are indented by kIndent to start under
 * the column after the date.
 */
#include "support/report_table.h"

#include <cstdio>

#include "support/report_text.h"

namespace morvalen::support {
namespace {

// Twelve spaces: the 10-character date cell plus Cell's 2-space gap.
constexpr std::string_view kIndent = "            ";  // under the date column

// `text` left-aligned in `width` characters (the columns padded this way hold ASCII).
std::string Cell(std::string_view text, std::size_t width) {
  // Text longer than `width` is kept whole, which pushes the later columns right.
  std::string cell(text);
  if (cell.size() < width) cell.append(width - cell.size(), ' ');
  return cell + "  ";
}

std::string Right(std::string_view text, std::size_t width) {
  std::string cell(text);
  if (cell.size() < width) cell.insert(0, width - cell.size(), ' ');
  return cell;
}

std::string Counted(const CountAndAmount& value) {
  // A count in 5 columns and its amount in 12, 19 with the gap. The header's Right(..., 17) + "  "
  // also makes 19.
  return Right(std::to_string(value.count), 5) + Right(value.count ? Won(value.won) : "", 12) + "  ";
}

void RunRows(const Report& report, std::string& out) {
  // Tallied by the outcome's value. Slots 4 and 5 print only when nonzero, so three runs read "3
  // (1 updated, 0 nothing to do, 1 failed, 1 unfinished)".
  int counts[6] = {};
  for (const LoggedRun& run : report.runs) ++counts[static_cast<int>(run.outcome)];
  out += "Update runs " + report.period.first.Text() + " to " + report.period.last.Text() + ": " +
         std::to_string(report.runs.size()) + " (" + std::to_string(counts[0]) + " updated, " +
         std::to_string(counts[1]) + " nothing to do, " + std::to_string(counts[2]) + " failed, " +
         std::to_string(counts[3]) + " unfinished" +
         (counts[4] > 0 ? ", " + std::to_string(counts[4]) + " service off" : std::string()) +
         (counts[5] > 0 ? ", " + std::to_string(counts[5]) + " crashed" : std::string()) + ")\n";
  if (report.runs.empty()) return;
  out += Cell("date", 10) + Cell("start", 8) + Cell("end", 8) + Cell("took", 7) + Cell("program", 16) +
         Cell("outcome", 13) + "details\n";
  for (const LoggedRun& run : report.runs) {
    std::string details;
    // Program summaries and the reason share the details column, separated by "; ".
    for (const ProgramResult& program : run.programs) details += (details.empty() ? "" : "; ") + ProgramSummary(program, "->");
    std::string reason = RunReason(run);
    if (!reason.empty()) details += (details.empty() ? "" : "; ") + reason;
    out += Cell(run.date.Text(), 10) + Cell(ClockTime(run.start_ms), 8) + Cell(ClockTime(run.end_ms), 8) +
           Cell(Duration(run.start_ms, run.end_ms), 7) + Cell(ProgramName(run), 16) + Cell(OutcomeName(run.outcome), 13) +
           details + "\n";
    // The text table caps E1 lines at kErrorLinesShown, the page at kErrorLinesListed.
    for (std::size_t k = 0; k < run.errors.size() && k < kErrorLinesShown; ++k) {
      const KeptLine& error = run.errors[k];
      out += std::string(kIndent) + "E1 " + ClockTimeMs(error.time_ms) + " " +
             (error.function.empty() ? "" : LogText(error.function) + ": ") + LogText(error.text) + "\n";
    }
    if (run.ErrorCount() > kErrorLinesShown)
      out += std::string(kIndent) + "... " + std::to_string(run.ErrorCount() - kErrorLinesShown) + " more E1 lines\n";
    if (run.unreadable_lines > 0)
      out += std::string(kIndent) + std::to_string(run.unreadable_lines) + " unreadable lines\n";
  }
}

void DayRows(const Report& report, std::string& out) {
  out += "\nCard terminal (vardo2) days: " + std::to_string(report.days.size()) + "\n";
  if (report.days.empty()) return;
  out += Cell("date", 10) + Cell("first", 8) + Cell("last", 8) + Right("approved", 17) + "  " +
         Right("cancelled", 17) + "  " + Right("refused", 17) + "  " + Right("no answer", 17) + "\n";
  for (const TerminalDay& day : report.days) {
    std::string row = Cell(day.date.Text(), 10) + Cell(ClockTime(day.first_ms), 8) + Cell(ClockTime(day.last_ms), 8) +
                      Counted(day.approvals) + Counted(day.cancellations) + Counted(day.refusals) +
                      Counted(day.unanswered);
    // Cuts the trailing spaces that empty amount cells leave at the row's end.
    out += row.substr(0, row.find_last_not_of(' ') + 1) + "\n";
    if (!day.refusal_codes.empty()) out += std::string(kIndent) + "refused: " + RefusalCodes(day) + "\n";
    if (day.automatic_cancellations > 0)
      out += std::string(kIndent) + std::to_string(day.automatic_cancellations) + " automatic cancellations sent\n";
    if (day.not_sent > 0) out += std::string(kIndent) + std::to_string(day.not_sent) + " requests not sent\n";
    if (day.unreadable_lines > 0) out += std::string(kIndent) + std::to_string(day.unreadable_lines) + " unreadable lines\n";
  }
}

void FileRows(const Report& report, std::string& out) {
  std::uint64_t bytes = 0;
  for (const FileSummary& file : report.files) bytes += file.bytes;
  char size[32];
  // Megabytes at 1024 × 1024 bytes, one decimal.
  std::snprintf(size, sizeof size, "%.1f MB", static_cast<double>(bytes) / (1024.0 * 1024.0));
  out += "\nLogs read: " + std::to_string(report.files.size()) + " files, " + size + "; unreadable lines: " +
         std::to_string(report.UnreadableLines()) + "\n";
  for (const FileSummary& file : report.files) {
    if (file.read_failed) out += "  " + LogText(file.path) + ": could not be read to its end\n";
    if (file.unreadable_lines > 0)
      out += "  " + LogText(file.path) + ": " + std::to_string(file.unreadable_lines) + " unreadable lines\n";
  }
  // With no files, the folders in report.folders are listed instead.
  if (report.files.empty()) {
    out += "  no log files of the period in:\n";
    for (const std::string& folder : report.folders) out += "    " + LogText(folder) + "\n";
  }
}

}  // namespace

std::string RenderReportTable(const Report& report) {
  std::string out;
  RunRows(report, out);
  DayRows(report, out);
  FileRows(report, out);
  return out;
}

}  // namespace morvalen::support
