/*
 * Renders a Report as one HTML page with its stylesheet inline: a header line of totals, an SVG
 * timeline with a legend, a table of update runs, a table of card terminal days and a list of
 * files with read problems. Fragment links tie the timeline to the tables. Each run's square
 * points to "run-N", where N counts report.runs from 1 in the same order RenderReportHtml numbers
 * the rows. Each terminal day's mark points to the "day-" id its row carries. Only failed,
 * unfinished and crashed runs reread their bytes from the log files through the given FileSystem,
 * capped first by bytes and then by lines.
 */
#include "support/report_html.h"

#include <algorithm>
#include <map>
#include <cstdio>
#include <string_view>
#include <vector>

#include "support/report_text.h"
#include "support/update_log_line.h"

namespace morvalen::support {
namespace {

// Timeline geometry in pixels: the SVG is kTimelineWidth wide and its first kLabelWidth hold the
// band names. Each band is at least kRowHeight tall and a terminal day's mark is kMarkHeight tall.
// kAxisHeight is added below the bands for the date labels.
constexpr int kTimelineWidth = 960, kLabelWidth = 90, kRowHeight = 26, kMarkHeight = 18, kAxisHeight = 22;

// Inlined into the page's <style> so nothing is loaded from outside. The tr.<class> rules match
// the names OutcomeClass returns, and "pre .e" colours the error lines AppendLine wraps.
constexpr std::string_view kStyle = R"(
body { font-family: "Malgun Gothic", "NanumGothic", "Noto Sans CJK KR", sans-serif; margin: 24px; color: #222; }
h1 { font-size: 22px; } h2 { font-size: 18px; margin-top: 28px; }
table { border-collapse: collapse; font-size: 13px; }
th, td { border-bottom: 1px solid #ddd; padding: 4px 8px; text-align: left; vertical-align: top; }
th { background: #f3f3f3; }
td.num { text-align: right; white-space: nowrap; }
td.time { white-space: nowrap; font-family: monospace; }
.outcome { font-weight: bold; white-space: nowrap; }
tr.updated .outcome, .ok { color: #2e7d32; } tr.nothing .outcome { color: #607d8b; }
tr.failed .outcome, .bad { color: #c62828; } tr.unfinished .outcome, .warn { color: #e65100; }
tr.serviceoff .outcome { color: #3949ab; }
tr.crashed .outcome { color: #6a1b9a; }
ul { margin: 0; padding-left: 18px; }
.errors li { color: #c62828; font-family: monospace; font-size: 12px; }
pre { font-size: 12px; background: #fafafa; border: 1px solid #ddd; padding: 8px; overflow-x: auto; }
pre .e { color: #c62828; }
summary { cursor: pointer; color: #1565c0; }
.legend span { display: inline-block; margin-right: 16px; }
.legend i { display: inline-block; width: 12px; height: 12px; margin-right: 4px; vertical-align: middle; }
)";

// Escapes the five characters special in HTML text and attribute values, so log text such as
// "<script>" shows as text. It is used for element content and for SVG <title>s. The output is
// never shorter than the input, hence the reserve.
std::string Escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

// Class of a run's <tr>; each name has a matching "tr.<name> .outcome" rule in kStyle. The final
// return is reached only for a value outside the listed enumerators.
const char* OutcomeClass(RunOutcome outcome) {
  switch (outcome) {
    case RunOutcome::kUpdated: return "updated";
    case RunOutcome::kNothingToDo: return "nothing";
    case RunOutcome::kFailed: return "failed";
    case RunOutcome::kUnfinished: return "unfinished";
    case RunOutcome::kServiceOff: return "serviceoff";
    case RunOutcome::kCrashed: return "crashed";
  }
  return "";
}

// Fill of a run's timeline square. Legend reads the same function, so the legend shows exactly
// these colours.
const char* OutcomeColour(RunOutcome outcome) {
  switch (outcome) {
    case RunOutcome::kUpdated: return "#2e7d32";
    case RunOutcome::kNothingToDo: return "#90a4ae";
    case RunOutcome::kFailed: return "#c62828";
    case RunOutcome::kUnfinished: return "#ef6c00";
    case RunOutcome::kServiceOff: return "#5c6bc0";
    case RunOutcome::kCrashed: return "#6a1b9a";
  }
  return "#000";
}

// A terminal day: red when a request got no answer, amber when one was refused.
const char* DayColour(const TerminalDay& day) {
  // Unanswered is checked first, so a day with both refusals and unanswered requests is red; a day
  // with neither is green.
  if (day.unanswered.count > 0) return "#c62828";
  if (day.refusals.count > 0) return "#f9a825";
  return "#2e7d32";
}

std::string DayId(const LogDate& date) {
  char id[24];
  // Fragment target shared by the timeline's day marks and the day table's rows, zero-padded to
  // four, two and two digits.
  std::snprintf(id, sizeof id, "day-%04d%02d%02d", date.year, date.month, date.day);
  return id;
}

// One decimal place for SVG coordinates and sizes, e.g. 62.142857 becomes "62.1"; the page
// header's MB figure uses it too.
std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", value);
  return text;
}

// The timeline: a column per day, a band per program. Each run is one square
// in its day's column, in the order of the runs (left to right, then
// downwards), so every run shows however many a day holds; the card
// terminal has one mark per day.
class Timeline {
 public:
  // `most`: the most runs of one day in each band.
  Timeline(const Period& period, const std::vector<std::size_t>& most)
      : first_(period.first.DayNumber()), days_(period.last.DayNumber() - first_ + 1) {
    // An empty `most` counts as one run so the shrink loop below still has a target.
    const std::size_t busiest = most.empty() ? 1 : *std::max_element(most.begin(), most.end());
    // Squares as large as let the busiest day stand in a few lines; 3 px at least.
    while (cell_ > 3 && Lines(busiest) > 4) --cell_;
    // Worked example: a 14-day period gives DayWidth 870 / 14 ≈ 62.1 px. For a busiest day of 30
    // runs, cell 10 and 9 fit 6 a line (5 lines), and cell 8 fits 7 (still 5 lines). Cell 7 fits
    // 8, giving 4 lines, so cell_ stops at 7 and per_line_ is 8. per_line_ is cached only after
    // cell_ is final because Square reads it.
    per_line_ = PerLine();
    int top = 0;
    for (std::size_t runs : most) {
      tops_.push_back(top);
      // Each band is tall enough for its own busiest day's lines plus 8 px of padding, but never
      // under kRowHeight; 4 lines of 7 px give 36 px.
      top += std::max(kRowHeight, Lines(runs) * cell_ + 8);
    }
    // The entry after the last band's top is the total height, so tops_ has one more element than
    // `most`, and Height() reads it.
    tops_.push_back(top);
  }

  // `row` indexes tops_ directly, so it must be a band from 0 to most.size() - 1.
  int Top(int row) const { return tops_[static_cast<std::size_t>(row)]; }
  int Height() const { return tops_.back(); }

  // The square of the `index`-th run of a day in band `row`.
  std::string Square(const LogDate& date, int index, int row, const char* colour, const std::string& link,
                     const std::string& title) const {
    const double x = DayX(date) + 1 + (index % per_line_) * cell_;
    const int y = Top(row) + 4 + (index / per_line_) * cell_;
    return Link(link, title, x, y, cell_ - 1, cell_ - 1, colour);
  }
  // One mark over the day's whole column in band `row`.
  std::string DayMark(const LogDate& date, int row, const char* colour, const std::string& link,
                      const std::string& title) const {
    // The mark spans the column less 1 px each side, and stays at least 2 px wide however narrow
    // long periods make the columns.
    return Link(link, title, DayX(date) + 1, Top(row) + 4, std::max(2.0, DayWidth() - 2), kMarkHeight, colour);
  }

  std::string Axis() const {
    std::string svg;
    // Labels every step-th day so at most 14 labels appear. A 30-day period gives step (30 + 13) /
    // 14 = 3, labelling days 0, 3, …, 27.
    const std::int64_t step = std::max<std::int64_t>(1, (days_ + 13) / 14);
    for (std::int64_t d = 0; d < days_; ++d) {
      LogDate date = LogDate::FromDayNumber(first_ + d);
      std::string x = Number(DayX(date));
      // A grid line for each day runs the full height of the bands; labels go 15 px below, inside
      // the kAxisHeight strip.
      svg += "<line x1=\"" + x + "\" y1=\"0\" x2=\"" + x + "\" y2=\"" + std::to_string(Height()) +
             "\" stroke=\"#e0e0e0\"/>";
      if (d % step == 0) {
        char label[8];
        // Eight bytes hold "MM-DD" and its terminator.
        std::snprintf(label, sizeof label, "%02d-%02d", date.month, date.day);
        svg += "<text x=\"" + Number(DayX(date) + 2) + "\" y=\"" + std::to_string(Height() + 15) +
               "\" font-size=\"11\" fill=\"#555\">" + label + "</text>";
      }
    }
    return svg;
  }

 private:
  // The 870 px right of the labels split evenly over days_.
  double DayWidth() const { return static_cast<double>(kTimelineWidth - kLabelWidth) / static_cast<double>(days_); }
  double DayX(const LogDate& date) const {
    return kLabelWidth + static_cast<double>(date.DayNumber() - first_) * DayWidth();
  }
  // Squares per line: what fits in the column less 1 px. The result is at least 1, so Lines never
  // divides by zero.
  int PerLine() const { return std::max(1, static_cast<int>((DayWidth() - 1) / cell_)); }
  int Lines(std::size_t runs) const {
    // Recomputes PerLine rather than reading per_line_, because the constructor calls Lines while
    // cell_ is still shrinking.
    const std::size_t per_line = static_cast<std::size_t>(PerLine());
    return static_cast<int>((runs + per_line - 1) / per_line);
  }
  // Wraps a rectangle in an <a> pointing at `link` on the same page; the <title> child gives the
  // hover text.
  static std::string Link(const std::string& link, const std::string& title, double x, int y, double width,
                          double height, const char* colour) {
    return "<a href=\"#" + link + "\"><rect x=\"" + Number(x) + "\" y=\"" + std::to_string(y) + "\" width=\"" +
           Number(width) + "\" height=\"" + Number(height) + "\" fill=\"" + colour + "\"><title>" + Escape(title) +
           "</title></rect></a>";
  }

  // first_ is the period's first day number; days_ counts days with both ends included, so a
  // one-day period has days_ 1.
  std::int64_t first_, days_;
  // cell_ starts at 10 px and only the constructor shrinks it.
  int cell_ = 10, per_line_ = 1;
  std::vector<int> tops_;  // of each band, and the height of all below the last
};

// Runs with an empty program name share the band "?".
std::string ProgramOf(const LoggedRun& run) { return run.program.empty() ? "?" : LogText(run.program); }

std::string TimelineSvg(const Report& report) {
  std::vector<std::string> programs;
  // runs_per_day counts runs per program and day number to size each band. programs is then
  // sorted, so bands go alphabetically whatever the run order.
  std::map<std::pair<std::string, std::int64_t>, std::size_t> runs_per_day;
  for (const LoggedRun& run : report.runs) {
    std::string name = ProgramOf(run);
    if (std::find(programs.begin(), programs.end(), name) == programs.end()) programs.push_back(name);
    ++runs_per_day[{name, run.date.DayNumber()}];
  }
  std::sort(programs.begin(), programs.end());
  std::vector<std::size_t> most(programs.size(), 1);
  for (const auto& [key, runs] : runs_per_day) {
    // The band is the program's position in the sorted list, found by linear search; the placement
    // loop below finds it the same way.
    const auto row = static_cast<std::size_t>(std::find(programs.begin(), programs.end(), key.first) - programs.begin());
    most[row] = std::max(most[row], runs);
  }
  // The terminal gets its own last band, one line tall, only when there are terminal days.
  if (!report.days.empty()) most.push_back(1);
  const int rows = static_cast<int>(most.size());
  // Neither runs nor terminal days: a paragraph replaces the SVG.
  if (rows == 0) return "<p>No runs in the period.</p>\n";
  const Timeline timeline(report.period, most);
  std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(kTimelineWidth) +
                    "\" height=\"" + std::to_string(timeline.Height() + kAxisHeight) + "\" role=\"img\">";
  svg += timeline.Axis();
  // Band labels sit in the label margin at x 0, 17 px below the band's top.
  auto label = [&](int row, const std::string& text) {
    svg += "<text x=\"0\" y=\"" + std::to_string(timeline.Top(row) + 17) + "\" font-size=\"13\">" + Escape(text) +
           "</text>";
  };
  for (std::size_t row = 0; row < programs.size(); ++row) label(static_cast<int>(row), programs[row]);
  // placed hands each run its slot within its program's day in report.runs order, so the first run
  // of a day takes slot 0.
  std::map<std::pair<std::string, std::int64_t>, int> placed;
  for (std::size_t k = 0; k < report.runs.size(); ++k) {
    const LoggedRun& run = report.runs[k];
    const std::string name = ProgramOf(run);
    const int row = static_cast<int>(std::find(programs.begin(), programs.end(), name) - programs.begin());
    // "run-" + (k + 1) matches the row id RenderReportHtml gives the same run, since both count
    // report.runs from 1 in order.
    svg += timeline.Square(run.date, placed[{name, run.date.DayNumber()}]++, row, OutcomeColour(run.outcome),
                           "run-" + std::to_string(k + 1),
                           run.date.Text() + " " + ClockTime(run.start_ms) + " " + name + ": " + OutcomeName(run.outcome));
  }
  if (!report.days.empty()) {
    const int row = rows - 1;
    // The terminal band is always the last row, below every program band.
    label(row, "vardo2");
    for (const TerminalDay& day : report.days) {
      svg += timeline.DayMark(day.date, row, DayColour(day), DayId(day.date),
                              day.date.Text() + " vardo2: " + std::to_string(day.approvals.count) + " approved, " +
                                  std::to_string(day.refusals.count) + " refused, " +
                                  std::to_string(day.unanswered.count) + " without answer");
    }
  }
  return svg + "</svg>\n";
}

std::string Legend() {
  auto item = [](const char* colour, const char* text) {
    return std::string("<span><i style=\"background:") + colour + "\"></i>" + text + "</span>";
  };
  // The last two items repeat DayColour's amber and red by value.
  return "<p class=\"legend\">" + item(OutcomeColour(RunOutcome::kUpdated), "updated") +
         item(OutcomeColour(RunOutcome::kNothingToDo), "nothing to do") +
         item(OutcomeColour(RunOutcome::kFailed), "failed") +
         item(OutcomeColour(RunOutcome::kUnfinished), "unfinished (log ends early)") +
         item(OutcomeColour(RunOutcome::kServiceOff), "service off") +
         item(OutcomeColour(RunOutcome::kCrashed), "crashed") +
         item("#f9a825", "vardo2: refusals") + item("#c62828", "vardo2: requests without answer") + "</p>\n";
}

// The run's bytes from its logs: all of them, or the first and the last
// kRunBytesRead / 2 with the count left out between.
struct RunText {
  // head holds the run's first bytes and tail its last; tail stays empty when nothing is skipped.
  std::string head, tail;
  std::uint64_t skipped = 0;
};

std::string ReadSpanPart(const platform::FileSystem& files, const LogSpan& span, std::uint64_t from, std::uint64_t length) {
  // `from` is relative to the span's start. A failed read yields an empty piece, so the page shows
  // fewer lines instead of failing.
  return files.ReadFileRange(span.file, span.begin + from, static_cast<std::size_t>(length)).value_or("");
}

RunText ReadRun(const platform::FileSystem& files, const std::vector<LogSpan>& spans) {
  std::uint64_t total = 0;
  for (const LogSpan& span : spans) total += span.end - span.begin;
  // When the run fits within kRunBytesRead, half is the whole run, skipped is 0 and head takes
  // every span whole.
  const std::uint64_t half = total > kRunBytesRead ? kRunBytesRead / 2 : total;
  RunText text;
  // The cuts fall at byte counts, so head's last line and tail's first line can be partial lines.
  text.skipped = total - std::min(total, 2 * half);
  std::uint64_t at = 0;  // position of the span within the run
  for (const LogSpan& span : spans) {
    const std::uint64_t size = span.end - span.begin;
    // Head takes the part of this span that lies before byte `half` of the run.
    if (at < half) text.head += ReadSpanPart(files, span, 0, std::min(size, half - at));
    // Tail takes the part of this span after byte total - half. Example: spans of 2 MiB and 1 MiB
    // total 3 MiB, so half is 1 MiB and skipped is 1 MiB. Span one ends exactly at 2 MiB, adding
    // nothing to tail; span two starts at 2 MiB and is read whole from 0.
    if (text.skipped > 0 && at + size > total - half) {
      std::uint64_t from = at >= total - half ? 0 : total - half - at;
      text.tail += ReadSpanPart(files, span, from, size - from);
    }
    at += size;
  }
  return text;
}

// Splits on '\n' and drops one '\r' before it. A final newline adds no empty line, and empty text
// gives no lines. The views point into `text`'s storage, which must outlive them.
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    std::size_t lf = text.find('\n');
    std::string_view line = text.substr(0, lf);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (lf == std::string_view::npos) break;
    text.remove_prefix(lf + 1);
  }
  return lines;
}

void AppendLine(std::string_view raw, std::string& html) {
  const UpdateLogLine read = ReadUpdateLogLine(raw);
  // An error is a line that parses as an entry whose type starts with 'E'; it is wrapped in the
  // span kStyle colours red.
  const bool error = read.kind == UpdateLogLine::Kind::kEntry && !read.type.empty() && read.type[0] == 'E';
  std::string line = Escape(LogText(raw));
  html += error ? "<span class=\"e\">" + line + "</span>\n" : line + "\n";
}

std::string RunLines(const platform::FileSystem& files, const LoggedRun& run) {
  const RunText text = ReadRun(files, run.spans);
  std::vector<std::string_view> lines = Lines(text.head);
  // The skipped-bytes marker belongs before the first tail line, at the index equal to head's line
  // count. npos never matches an index, so no marker appears when nothing was skipped.
  const std::size_t gap_at = text.skipped > 0 ? lines.size() : std::string_view::npos;
  for (std::string_view line : Lines(text.tail)) lines.push_back(line);
  std::string html = "<details><summary>log lines</summary><pre>";
  auto emit = [&](std::size_t k) {
    // The byte marker is printed only if its index is emitted; when it falls in a cut middle, only
    // the middle marker shows.
    if (k == gap_at) html += "\u2026 " + std::to_string(text.skipped) + " bytes left out \u2026\n";
    AppendLine(lines[k], html);
  };
  // Up to kRunLinesShown lines are shown whole. Beyond that, the first and last halves show, e.g.
  // 1500 lines give 0–499 and 1000–1499.
  if (lines.size() <= kRunLinesShown) {
    for (std::size_t k = 0; k < lines.size(); ++k) emit(k);
  } else {
    const std::size_t keep = kRunLinesShown / 2;
    for (std::size_t k = 0; k < keep; ++k) emit(k);
    html += "\u2026 the middle of the run left out \u2026\n";
    for (std::size_t k = lines.size() - keep; k < lines.size(); ++k) emit(k);
  }
  return html + "</pre></details>";
}

std::string RunRow(const platform::FileSystem& files, const LoggedRun& run, std::size_t number) {
  // The id is the fragment target of the run's timeline square; the class picks the outcome colour
  // from kStyle.
  std::string html = "<tr id=\"run-" + std::to_string(number) + "\" class=\"" + OutcomeClass(run.outcome) + "\">";
  html += "<td class=\"time\">" + run.date.Text() + "</td><td class=\"time\">" + ClockTime(run.start_ms) +
          "</td><td class=\"time\">" + ClockTime(run.end_ms) + "</td><td class=\"num\">" +
          Duration(run.start_ms, run.end_ms) + "</td><td>" + Escape(ProgramName(run)) + "</td><td class=\"outcome\">" +
          OutcomeName(run.outcome) + "</td><td>";
  if (!run.programs.empty()) {
    html += "<ul>";
    // The page uses "→" where the text table uses "->".
    for (const ProgramResult& program : run.programs) html += "<li>" + Escape(ProgramSummary(program, "→")) + "</li>";
    html += "</ul>";
  }
  std::string reason = RunReason(run);
  if (!reason.empty()) html += "<div class=\"reason\">" + Escape(reason) + "</div>";
  if (!run.errors.empty()) {
    html += "<ul class=\"errors\">";
    // Lists at most kErrorLinesListed kept errors; when ErrorCount exceeds that, the rest is given
    // as a count.
    for (std::size_t k = 0; k < run.errors.size() && k < kErrorLinesListed; ++k) {
      const KeptLine& error = run.errors[k];
      html += "<li>E1 " + ClockTimeMs(error.time_ms) + " " +
              Escape((error.function.empty() ? "" : LogText(error.function) + ": ") + LogText(error.text)) + "</li>";
    }
    const std::int64_t listed = static_cast<std::int64_t>(std::min(run.errors.size(), kErrorLinesListed));
    if (run.ErrorCount() > listed)
      html += "<li>\u2026 " + std::to_string(run.ErrorCount() - listed) + " more E1 lines</li>";
    html += "</ul>";
  }
  if (run.unreadable_lines > 0)
    html += "<div class=\"warn\">" + std::to_string(run.unreadable_lines) + " unreadable lines</div>";
  // Only these three outcomes reread their log bytes, so other rows carry no <details>.
  if (run.outcome == RunOutcome::kFailed || run.outcome == RunOutcome::kUnfinished ||
      run.outcome == RunOutcome::kCrashed)
    html += RunLines(files, run);
  return html + "</td></tr>\n";
}

std::string CountCells(const CountAndAmount& value) {
  // The amount cell stays empty on a zero count.
  return "<td class=\"num\">" + std::to_string(value.count) + "</td><td class=\"num\">" +
         (value.count ? Won(value.won) : "") + "</td>";
}

std::string DayRows(const Report& report) {
  std::string html =
      "<table class=\"days\"><thead><tr><th>date</th><th>first</th><th>last</th><th colspan=\"2\">approved</th>"
      "<th colspan=\"2\">cancelled</th><th colspan=\"2\">refused</th><th colspan=\"2\">no answer</th><th>notes</th>"
      "</tr></thead><tbody>\n";
  for (const TerminalDay& day : report.days) {
    // The row id is the target of the day's timeline mark.
    html += "<tr id=\"" + DayId(day.date) + "\"><td class=\"time\">" + day.date.Text() + "</td><td class=\"time\">" +
            ClockTime(day.first_ms) + "</td><td class=\"time\">" + ClockTime(day.last_ms) + "</td>" +
            CountCells(day.approvals) + CountCells(day.cancellations) + CountCells(day.refusals) +
            CountCells(day.unanswered) + "<td>";
    if (!day.refusal_codes.empty()) html += "<div>refused: " + Escape(RefusalCodes(day)) + "</div>";
    if (day.automatic_cancellations > 0)
      html += "<div>" + std::to_string(day.automatic_cancellations) + " automatic cancellations sent</div>";
    if (day.not_sent > 0) html += "<div>" + std::to_string(day.not_sent) + " requests not sent</div>";
    if (day.unreadable_lines > 0)
      html += "<div class=\"warn\">" + std::to_string(day.unreadable_lines) + " unreadable lines</div>";
    html += "</td></tr>\n";
  }
  return html + "</tbody></table>\n";
}

std::string FileList(const Report& report) {
  std::string html;
  for (const FileSummary& file : report.files) {
    if (file.read_failed)
      html += "<li class=\"bad\">" + Escape(LogText(file.path)) + ": could not be read to its end</li>";
    if (file.unreadable_lines > 0)
      html += "<li class=\"warn\">" + Escape(LogText(file.path)) + ": " + std::to_string(file.unreadable_lines) +
              " unreadable lines</li>";
  }
  // Empty when no file had a problem, so the caller can leave out the heading.
  return html.empty() ? std::string() : "<ul>" + html + "</ul>\n";
}

}  // namespace

std::string RenderReportHtml(const Report& report, const platform::FileSystem& files, std::string_view generated) {
  std::string folders;
  // Folder names joined with ", " for the header line.
  for (const std::string& folder : report.folders) folders += (folders.empty() ? "" : ", ") + LogText(folder);
  std::uint64_t bytes = 0;
  // Summed so the header can give MB at 1024 × 1024 bytes, e.g. 3145728 bytes shows "3.0".
  for (const FileSummary& file : report.files) bytes += file.bytes;
  std::string html = "<!DOCTYPE html>\n<html lang=\"ko\"><head><meta charset=\"utf-8\">"
                     "<title>Update runs " + report.period.first.Text() + " to " + report.period.last.Text() +
                     "</title><style>" + std::string(kStyle) + "</style></head><body>\n";
  html += "<h1>Update runs and card terminal days</h1>\n<p>" + report.period.first.Text() + " to " +
          report.period.last.Text() + " &middot; " + std::to_string(report.runs.size()) + " runs, " +
          std::to_string(report.days.size()) + " terminal days &middot; " + std::to_string(report.files.size()) +
          " files (" + Number(static_cast<double>(bytes) / (1024.0 * 1024.0)) + " MB) from " + Escape(folders) +
          " &middot; unreadable lines: " + std::to_string(report.UnreadableLines()) + " &middot; made " +
          Escape(generated) + "</p>\n";
  html += "<h2>Timeline</h2>\n" + TimelineSvg(report) + Legend();
  html += "<h2>Runs</h2>\n";
  if (report.runs.empty()) {
    html += "<p>No runs of the update programs in the period.</p>\n";
  } else {
    html += "<table class=\"runs\"><thead><tr><th>date</th><th>start</th><th>end</th><th>took</th><th>program</th>"
            "<th>outcome</th><th>details</th></tr></thead><tbody>\n";
    // Numbered from 1 in report.runs order, matching the "run-" links TimelineSvg gives the
    // squares.
    for (std::size_t k = 0; k < report.runs.size(); ++k) html += RunRow(files, report.runs[k], k + 1);
    html += "</tbody></table>\n";
  }
  html += "<h2>Card terminal (vardo2)</h2>\n";
  html += report.days.empty() ? "<p>No terminal log in the period.</p>\n" : DayRows(report);
  std::string problems = FileList(report);
  if (!problems.empty()) html += "<h2>Files</h2>\n" + problems;
  return html + "</body></html>\n";
}

}  // namespace morvalen::support
