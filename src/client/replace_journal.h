#pragma once
// The record of a replacement in progress: before the first file of a
// replacement changes its name, the journal names every file of it (the
// installed file, its backup and its new file, and whether an installed file
// was there); once all new files have taken their names it is marked
// complete; when the backups are gone it is removed. A crash at any point
// leaves a journal from which the next start finishes or undoes the
// replacement (RepairFromJournal) without guessing anything from a name.
//
// The journal is one small text file in the update folder, one per program
// (Tollex and Tollink may run at the same time), always replaced whole: its
// new content is written beside it, flushed, and renamed over it.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace morvalen::client {

struct JournalEntry {
  std::string installed;  // full path of the installed file
  std::string backup;     // where the installed file waits while the new one takes its name
  std::string fresh;      // the complete new file
  bool had_installed = false;
  bool operator==(const JournalEntry&) const = default;
};

struct ReplaceRecord {
  // Every new file has taken its name: what remains is deleting backups.
  bool complete = false;
  std::vector<JournalEntry> entries;
  bool operator==(const ReplaceRecord&) const = default;
};

// Paths never hold control characters (the server's paths are checked), so
// a tab separates the fields of an entry and a line end ends it. The last
// line is "end": a journal without it is damaged.
std::string FormatJournal(const ReplaceRecord& record);
std::optional<ReplaceRecord> ParseJournal(std::string_view text);

// C:\Morvalen\Update\Tollex.replacing (Tollink.replacing for the launcher).
std::string JournalPath(bool launcher);

class ReplaceJournal {
 public:
  ReplaceJournal(platform::FileSystem& files, std::string path) : files_(files), path_(std::move(path)) {}

  // Replaces the journal in one step; false when it could not be written
  // (then the old journal, if any, is still there).
  bool Write(const ReplaceRecord& record);
  enum class State { kNone, kRecorded, kDamaged };
  State Read(ReplaceRecord& record) const;
  bool Remove();
  const std::string& path() const { return path_; }

 private:
  platform::FileSystem& files_;
  std::string path_;
};

}  // namespace morvalen::client
