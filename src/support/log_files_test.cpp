/*
 * Tests log name classification, counting back a period across month, year and leap-day bounds,
 * and the search of a copied folder tree with its ordering.
 */
#include "support/log_files.h"

#include <gtest/gtest.h>

#include "platform/testing/temp_root.h"

namespace morvalen::support {
namespace {

// The cases cover update names in either case, a backup stamp, a valid and an invalid leap day,
// month 13, a short date, a short stamp, a wrong extension and another program's prefix.
TEST(LogFiles, NamesTellKindAndDay) {
  struct Case {
    const char* name;
    bool known;
    LogKind kind;
    LogDate date;
    const char* stamp;
  } cases[] = {
      {"Tollex_20261216.log", true, LogKind::kUpdate, {2026, 12, 16}, ""},
      {"TOLLEX_20261216.LOG", true, LogKind::kUpdate, {2026, 12, 16}, ""},
      {"Tollex_20261216_261216153000.log", true, LogKind::kUpdate, {2026, 12, 16}, "261216153000"},
      {"20240229.log", true, LogKind::kTerminal, {2024, 2, 29}, ""},
      {"20230229.log", false, {}, {}, ""},  // no such day
      {"20261316.log", false, {}, {}, ""},
      {"Tollex_2026121.log", false, {}, {}, ""},
      {"Tollex_20261216_2612.log", false, {}, {}, ""},
      {"Tollex_20261216.txt", false, {}, {}, ""},
      {"Selvane_20261216.log", false, {}, {}, ""},
  };
  // Kind, date and stamp are compared only for names expected to classify.
  for (const Case& c : cases) {
    LogKind kind{};
    LogDate date;
    std::string stamp;
    ASSERT_EQ(ClassifyLogName(c.name, kind, date, stamp), c.known) << c.name;
    if (!c.known) continue;
    EXPECT_EQ(kind, c.kind) << c.name;
    EXPECT_EQ(date, c.date) << c.name;
    EXPECT_EQ(stamp, c.stamp) << c.name;
  }
}

TEST(LogFiles, PeriodCountsBackOverMonthsYearsAndLeapDays) {
  // Fourteen days back from 3 January crosses the year end; two days back from 1 March 2024 lands
  // on the leap day; one day is today alone.
  EXPECT_EQ(Period::LastDays({2026, 1, 3}, 14).first, (LogDate{2025, 12, 21}));
  EXPECT_EQ(Period::LastDays({2024, 3, 1}, 2).first, (LogDate{2024, 2, 29}));
  EXPECT_EQ(Period::LastDays({2026, 12, 16}, 1).first, (LogDate{2026, 12, 16}));
  EXPECT_EQ(LogDate::FromDayNumber(LogDate{2000, 2, 29}.DayNumber()), (LogDate{2000, 2, 29}));
}

TEST(LogFiles, FindsTheDaysOfThePeriodInOrderBackupsFirst) {
  platform::testing::TempDrive drive;
  const std::string update = "C:\\Copy\\Update\\Log\\Tollex\\", terminal = "C:\\Copy\\Log\\";
  drive.files.CreateDirectories(update);
  drive.files.CreateDirectories(terminal);
  for (const char* name : {"Tollex_20261216.log", "Tollex_20261216_261216153000.log", "Tollex_20261216_261216090000.log",
                           "Tollex_20261215.log", "Tollex_20261201.log", "notes.log"})
    drive.files.WriteFile(update + name, "x");
  drive.files.WriteFile(terminal + "20261216.log", "x");
  // A folder named like a terminal log must be skipped.
  drive.files.CreateDirectories(terminal + "20261215.log");  // a folder, not a log
  // CopiedLogFolders reaches both subfolders below the copy root. The period drops the 1 December
  // file, and notes.log does not classify.
  std::vector<LogFile> found =
      FindLogFiles(drive.files, CopiedLogFolders(drive.files, "C:\\Copy"), Period::LastDays({2026, 12, 16}, 14));
  std::vector<std::string> names;
  for (const LogFile& file : found) names.push_back(file.path.substr(file.path.rfind('\\') + 1));
  // Update files come before terminal ones, and the 16th's backups, earliest stamp first, come
  // before its own file.
  EXPECT_EQ(names, (std::vector<std::string>{"Tollex_20261215.log", "Tollex_20261216_261216090000.log",
                                             "Tollex_20261216_261216153000.log", "Tollex_20261216.log",
                                             "20261216.log"}));
}

}  // namespace
}  // namespace morvalen::support
