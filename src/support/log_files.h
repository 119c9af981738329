#pragma once
// Which daily log files the report reads: the update programs' files
// "Tollex_YYYYMMDD.log" (with their time-stamped backups
// "Tollex_YYYYMMDD_YYMMDDHHNNSS.log", which hold the earlier lines of that day)
// and the card terminal's files "YYYYMMDD.log", found by name in the folders
// given and kept when their day lies in the period.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/file_system.h"

namespace morvalen::support {

struct LogDate {
  int year = 0, month = 0, day = 0;
  auto operator<=>(const LogDate&) const = default;
  // Days since 1970-01-01 (proleptic Gregorian calendar).
  std::int64_t DayNumber() const;
  static LogDate FromDayNumber(std::int64_t days);
  // "YYYY-MM-DD".
  std::string Text() const;
};

// The period of the last `days` days up to and including `today`.
struct Period {
  LogDate first, last;
  static Period LastDays(LogDate today, int days);
  bool Contains(LogDate date) const { return first <= date && date <= last; }
};

enum class LogKind { kUpdate, kTerminal };

struct LogFile {
  std::string path;  // Windows path, ANSI
  LogKind kind = LogKind::kUpdate;
  LogDate date;
  // A backup's time stamp ("YYMMDDHHNNSS"); empty for the day's own file.
  std::string backup_stamp;
  std::uint64_t size = 0;
};

// The date a file name carries, and its kind; false for any other name.
bool ClassifyLogName(std::string_view name, LogKind& kind, LogDate& date, std::string& backup_stamp);

// The installation's log folders: the update programs' and the terminal's.
std::vector<std::string> InstallationLogFolders();
// A folder of copied logs: the folder itself and every folder below it, down
// to `depth` levels, so that a copy of the whole installation folder, of its
// log folders or of loose files all serve.
std::vector<std::string> CopiedLogFolders(const platform::FileSystem& files, std::string_view root, int depth = 4);

// The log files of the period in those folders, ordered by kind, then day,
// backups of a day before its own file, oldest backup first. A file found
// twice (through two folder names) is listed once.
std::vector<LogFile> FindLogFiles(const platform::FileSystem& files, const std::vector<std::string>& folders,
                                  const Period& period);

// Today's date by the clock.
LogDate Today(const platform::Clock& clock);

}  // namespace morvalen::support
