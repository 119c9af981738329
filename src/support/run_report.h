#pragma once
// The technician's report of a period: the runs of the update programs and
// the card terminal's days, read from the daily logs in the folders given.
// Reading never stops at a bad file: a file that cannot be read, a day
// without a file, lines cut short by a crash or lines of another program are
// counted and reported, and the rest is read on.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/file_reader.h"
#include "platform/file_system.h"
#include "support/log_files.h"
#include "support/terminal_days.h"
#include "support/logged_runs.h"

namespace morvalen::support {

struct FileSummary {
  std::string path;
  LogKind kind = LogKind::kUpdate;
  std::uint64_t bytes = 0;
  std::int64_t lines = 0;
  std::int64_t unreadable_lines = 0;
  bool read_failed = false;
};

struct Report {
  Period period;
  std::vector<std::string> folders;  // where the logs were looked for
  std::vector<LoggedRun> runs;       // in the order of their days and lines
  std::vector<TerminalDay> days;
  std::vector<FileSummary> files;
  std::int64_t UnreadableLines() const;
};

struct LogSource {
  const platform::FileSystem& files;
  const platform::FileReader& reader;
  std::vector<std::string> folders;
};

Report BuildReport(const LogSource& source, const Period& period);

}  // namespace morvalen::support
