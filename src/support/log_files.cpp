/*
 * Finds the daily log files of a period by their names, and does the date arithmetic for it.
 * ClassifyLogName accepts a terminal name whose stem is a valid YYYYMMDD date, and an update name
 * made of the log program name, an underscore, a date and optionally an underscore and a 12-digit
 * backup stamp. FindLogFiles lists each folder, keeps the names that classify and fall in the
 * period, sorts them and drops paths found twice. LogDate converts to and from a day count, so
 * Period::LastDays can count back across months and years, and ParseDate uses the round trip to
 * reject days that do not exist.
 */
#include "support/log_files.h"

#include <algorithm>
#include <cstdio>
#include <tuple>

#include "approval/telegram_log.h"
#include "common/log_writer.h"
#include "platform/ansi_case.h"

namespace morvalen::support {
namespace {

// Empty text does not count as digits, so an empty field or stamp fails.
bool AllDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Only called on checked digits of at most eight characters, so it cannot overflow.
int Number(std::string_view digits) {
  int value = 0;
  for (char c : digits) value = value * 10 + (c - '0');
  return value;
}

// "YYYYMMDD" as a real date.
bool ParseDate(std::string_view digits, LogDate& date) {
  // Checks length and digits first, then the month range. A date that does not exist, such as
  // 2023-02-29, converts to a day number that maps back to 1 March and so differs from the parsed
  // date; day 32 or day 0 fail the same way.
  if (digits.size() != 8 || !AllDigits(digits)) return false;
  date = {Number(digits.substr(0, 4)), Number(digits.substr(4, 2)), Number(digits.substr(6, 2))};
  return date.month >= 1 && date.month <= 12 && date.day >= 1 && LogDate::FromDayNumber(date.DayNumber()) == date;
}

bool EndsWithLog(std::string_view name) {
  return name.size() >= 4 && platform::EqualsIgnoreCase(name.substr(name.size() - 4), ".log");
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && platform::EqualsIgnoreCase(text.substr(0, prefix.size()), prefix);
}

// Adds a backslash only to a non-empty folder that lacks one, so a file name can be appended
// directly; an empty folder stays empty.
std::string WithSeparator(std::string_view folder) {
  std::string path(folder);
  if (!path.empty() && path.back() != '\\') path += '\\';
  return path;
}

// Depth first, with the folder itself added before its subfolders. Depth 0 adds only the folder,
// and each subfolder path ends in a backslash.
void AddBelow(const platform::FileSystem& files, const std::string& folder, int depth,
              std::vector<std::string>& folders) {
  folders.push_back(folder);
  if (depth <= 0) return;
  for (const platform::DirEntry& entry : files.ListDirectory(folder, "*"))
    if (entry.is_directory) AddBelow(files, folder + entry.name + "\\", depth - 1, folders);
}

}  // namespace

// Counts from a year that starts in March, so February and its leap day fall at the year's end;
// 1970-01-01 gives 0.
std::int64_t LogDate::DayNumber() const {
  // Days from civil (H. Hinnant's algorithm).
  const int y = month <= 2 ? year - 1 : year;
  // Rounds the era down for negative years as well, since integer division truncates toward zero.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * static_cast<unsigned>(month > 2 ? month - 3 : month + 9) + 2) / 5 +
                       static_cast<unsigned>(day) - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// Inverse of DayNumber: for real dates FromDayNumber(d.DayNumber()) == d, which ParseDate relies
// on.
LogDate LogDate::FromDayNumber(std::int64_t days) {
  days += 719468;
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(days - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  // January and February belong to the following calendar year when the year is counted from
  // March.
  const int year = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (month <= 2 ? 1 : 0));
  return {year, month, day};
}

std::string LogDate::Text() const {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
  return text;
}

// A days value below 1 counts as 1, so the period always holds today. Example: today 2026-01-03
// with 14 days gives a first day 13 days back, 2025-12-21.
Period Period::LastDays(LogDate today, int days) {
  return {LogDate::FromDayNumber(today.DayNumber() - std::max(days, 1) + 1), today};
}

bool ClassifyLogName(std::string_view name, LogKind& kind, LogDate& date, std::string& backup_stamp) {
  // The extension check ignores case. backup_stamp is cleared only once the extension matches, so
  // a terminal name leaves it empty.
  if (!EndsWithLog(name)) return false;
  std::string_view stem = name.substr(0, name.size() - 4);
  backup_stamp.clear();
  if (ParseDate(stem, date)) {
    kind = LogKind::kTerminal;
    return true;
  }
  // The prefix match ignores case, so upper-case names classify too.
  const std::string update_prefix = std::string(common::LogWriter::kLogProgramName) + "_";
  if (!StartsWithNoCase(stem, update_prefix)) return false;
  stem.remove_prefix(update_prefix.size());
  if (stem.size() < 8 || !ParseDate(stem.substr(0, 8), date)) return false;
  std::string_view rest = stem.substr(8);
  if (!rest.empty()) {
    // What follows the date must be an underscore and exactly twelve digits. "_261216153000" keeps
    // the stamp "261216153000", while "_2612" rejects the whole name.
    if (rest.size() != 13 || rest[0] != '_' || !AllDigits(rest.substr(1))) return false;
    backup_stamp = std::string(rest.substr(1));
  }
  kind = LogKind::kUpdate;
  return true;
}

// The update folder is built from the log program name; the terminal folder is
// approval::kLogFolder as it stands.
std::vector<std::string> InstallationLogFolders() {
  return {"C:\\Morvalen\\Update\\Log\\" + std::string(common::LogWriter::kLogProgramName) + "\\",
          std::string(approval::kLogFolder)};
}

std::vector<std::string> CopiedLogFolders(const platform::FileSystem& files, std::string_view root, int depth) {
  std::vector<std::string> folders;
  AddBelow(files, WithSeparator(root), depth, folders);
  return folders;
}

std::vector<LogFile> FindLogFiles(const platform::FileSystem& files, const std::vector<std::string>& folders,
                                  const Period& period) {
  std::vector<LogFile> found;
  for (const std::string& folder : folders) {
    const std::string base = WithSeparator(folder);
    // The "*.log" pattern only narrows the listing. Directories are skipped and ClassifyLogName
    // still checks each name, so a folder named like a log is ignored.
    for (const platform::DirEntry& entry : files.ListDirectory(base, "*.log")) {
      LogFile file;
      if (entry.is_directory || !ClassifyLogName(entry.name, file.kind, file.date, file.backup_stamp)) continue;
      if (!period.Contains(file.date)) continue;
      // Duplicates are compared by full path, so the same file reached through two folder names
      // collapses into one entry.
      file.path = files.FullPath(base + entry.name);
      file.size = entry.size;
      found.push_back(std::move(file));
    }
  }
  // Sort key: kind in enum order (update before terminal), then day. Within a day false sorts
  // before true, so backups come before the plain file, and the stamp puts the older backup first
  // ("_090000" before "_153000"). The path breaks any remaining tie.
  auto order = [](const LogFile& f) {
    // The day's own file after its backups: an empty stamp sorts last.
    return std::make_tuple(f.kind, f.date, f.backup_stamp.empty(), f.backup_stamp, f.path);
  };
  std::sort(found.begin(), found.end(), [&](const LogFile& a, const LogFile& b) { return order(a) < order(b); });
  // unique only drops neighbours. Equal paths mean equal names and so equal keys, and path is the
  // last key, so copies of one file always end up next to each other.
  found.erase(std::unique(found.begin(), found.end(), [](const LogFile& a, const LogFile& b) { return a.path == b.path; }),
              found.end());
  return found;
}

// The local date from the clock; the time of day is dropped.
LogDate Today(const platform::Clock& clock) {
  platform::LocalDateTime now = clock.LocalNow();
  return {now.year, now.month, now.day};
}

}  // namespace morvalen::support
