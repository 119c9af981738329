/*
 * Builds the one-line crash message and the dump file name, and removes a program's older dumps.
 * Dump names carry a zero-padded date and time right after the program name, so sorting names
 * sorts by time; pruning keeps only names that fit that pattern, sorts them and deletes the oldest
 * until `keep` remain.
 */
#include "platform/crash_trace.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace morvalen::platform {
namespace {

constexpr std::string_view kMessagePrefix = "Unhandled exception ";
constexpr std::string_view kDumpExtension = ".dmp";

// False for empty text, so a missing part of a name fails the check.
bool AllDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "YYYYMMDD_hhmmss_<pid>.dmp", what follows "<program>_" in a dump's name.
bool IsDumpNameRest(std::string_view rest) {
  // After the extension is removed, 16 characters (8 date digits, '_', 6 time digits, '_') must be
  // followed by at least one process-id digit, e.g. "20261217_143512_1234".
  if (rest.size() <= 16 + kDumpExtension.size() || !rest.ends_with(kDumpExtension)) return false;
  rest.remove_suffix(kDumpExtension.size());
  return AllDigits(rest.substr(0, 8)) && rest[8] == '_' && AllDigits(rest.substr(9, 6)) && rest[15] == '_' &&
         AllDigits(rest.substr(16));
}

}  // namespace

std::string CrashMessage(const CrashFacts& facts) {
  char where[40];
  // The code as eight upper-case hex digits, e.g. 0xC0000005 gives "C0000005 at ".
  std::snprintf(where, sizeof where, "%08lX at ", static_cast<unsigned long>(facts.code));
  std::string message = std::string(kMessagePrefix) + where;
  char offset[24];
  std::snprintf(offset, sizeof offset, "+0x%08llX", static_cast<unsigned long long>(facts.offset));
  // An address outside any module is written after "?" as its plain value.
  message += (facts.module.empty() ? std::string("?") : facts.module) + offset;
  message += facts.dump.empty() ? ", no dump written" : ", dump " + facts.dump;
  return message;
}

bool IsCrashMessage(std::string_view message) { return message.starts_with(kMessagePrefix); }

std::string CrashDumpName(std::string_view program, const LocalDateTime& time, std::uint32_t process_id) {
  char stamp[48];
  std::snprintf(stamp, sizeof stamp, "_%04d%02d%02d_%02d%02d%02d_%lu", time.year, time.month, time.day, time.hour,
                time.minute, time.second, static_cast<unsigned long>(process_id));
  return std::string(program) + stamp + std::string(kDumpExtension);
}

void PruneCrashDumps(FileSystem& files, std::string_view folder, std::string_view program, std::size_t keep) {
  const std::string prefix = std::string(program) + "_";
  std::vector<std::string> dumps;
  // The mask narrows the listing, but each name is still checked for the prefix and the full
  // pattern before it counts.
  for (const DirEntry& entry : files.ListDirectory(folder, prefix + "*" + std::string(kDumpExtension))) {
    if (!entry.is_directory && entry.name.starts_with(prefix) &&
        IsDumpNameRest(std::string_view(entry.name).substr(prefix.size())))
      dumps.push_back(entry.name);
  }
  if (dumps.size() <= keep) return;
  std::sort(dumps.begin(), dumps.end());
  // With 7 dumps and keep 5, indices 0 and 1, the two oldest, are removed; `folder` must end in a
  // backslash since the name is appended directly.
  for (std::size_t i = 0; i + keep < dumps.size(); ++i) files.RemoveFile(std::string(folder) + dumps[i]);
}

}  // namespace morvalen::platform
