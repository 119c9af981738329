/*
 * Builds the Report by walking the found log files in runs of equal kind and date and feeding each
 * run through a LoggedRunFinder (update logs) or a TerminalDayReader (terminal logs). Every file
 * read adds a FileSummary with its line and unreadable-line counts. A group ends at the first file
 * whose kind or date differs, so files of one kind and day must come out of FindLogFiles next to
 * each other.
 */
#include "support/run_report.h"

#include <memory>

#include "support/log_line_reader.h"

namespace morvalen::support {
namespace {

// Reads the files of one kind and day, one after the other, into `reader`
// (whose Line takes a line and says whether it was unreadable).
template <class DayReader>
void ReadDayFiles(const LogSource& source, const std::vector<LogFile>& files, std::size_t first, std::size_t end,
                  Report& report, DayReader& reader) {
  for (std::size_t k = first; k < end; ++k) {
    FileSummary summary{files[k].path, files[k].kind, files[k].size, 0, 0, false};
    reader.StartFile(files[k].path);
    // A file that fails to read still gets its summary, with read_failed set and whatever lines
    // were counted.
    summary.read_failed = !ReadLogLines(source.reader, files[k].path, [&](std::string_view line, const LinePlace& place) {
      ++summary.lines;
      if (reader.Line(line, place)) ++summary.unreadable_lines;
    });
    report.files.push_back(std::move(summary));
  }
}

}  // namespace

std::int64_t Report::UnreadableLines() const {
  std::int64_t count = 0;
  // Sums across all files, of both kinds.
  for (const FileSummary& file : files) count += file.unreadable_lines;
  return count;
}

Report BuildReport(const LogSource& source, const Period& period) {
  Report report;
  report.period = period;
  report.folders = source.folders;
  const std::vector<LogFile> files = FindLogFiles(source.files, source.folders, period);
  for (std::size_t first = 0; first < files.size();) {
    std::size_t end = first;
    while (end < files.size() && files[end].kind == files[first].kind && files[end].date == files[first].date) ++end;
    if (files[first].kind == LogKind::kUpdate) {
      LoggedRunFinder finder(files[first].date);
      ReadDayFiles(source, files, first, end, report, finder);
      for (LoggedRun& run : finder.Finish()) report.runs.push_back(std::move(run));
    } else {
      TerminalDayReader reader(files[first].date);
      ReadDayFiles(source, files, first, end, report, reader);
      // One TerminalDay per group, even when its file could not be read.
      report.days.push_back(reader.Finish());
    }
    first = end;
  }
  return report;
}

}  // namespace morvalen::support
