#pragma once
// Putting files in place so that an installed file is never lost: the new
// content is written beside it and checked first, and only then are the
// names swapped, all files of one step together and recorded in a journal
// (replace_journal.h) before the first rename. A rename or delete that fails because another process holds
// the file (virus scanners often hold a fresh file for a second or two) is
// tried again for about two seconds before it counts as failed.
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "client/replace_journal.h"
#include "platform/file_system.h"
#include "protocol/log_port.h"

namespace morvalen::client {

struct RetryPolicy {
  // The waits before each further try; about two seconds in all.
  std::vector<std::chrono::milliseconds> waits{
      std::chrono::milliseconds(50),  std::chrono::milliseconds(100), std::chrono::milliseconds(200),
      std::chrono::milliseconds(300), std::chrono::milliseconds(450), std::chrono::milliseconds(900)};
  // Tests pass one that does not sleep.
  std::function<void(std::chrono::milliseconds)> sleep;
};

// Rename and delete that wait out a held file. Every operation that needed a
// retry leaves one log line (L4 when it went through, E4 when it did not),
// written with the given function name.
class PatientFiles {
 public:
  PatientFiles(platform::FileSystem& files, protocol::LogPort& log, std::string_view function,
               RetryPolicy policy = {});

  bool Rename(std::string_view from, std::string_view to);
  bool Remove(std::string_view path);
  platform::FileSystem& files() { return files_; }

 private:
  // first_failed: the caller's own first attempt has just failed.
  bool Retry(std::string_view what, std::string_view path, const std::function<bool()>& attempt,
             bool first_failed = false);

  platform::FileSystem& files_;
  protocol::LogPort& log_;
  std::string function_;
  RetryPolicy policy_;
};

enum class ReplaceOutcome {
  kReplaced,
  kWriteFailed,    // the new content could not be written in full; the installed file is untouched
  kSwapFailed,     // the names could not be swapped; the installed files keep their old content
};

struct ReplaceResult {
  ReplaceOutcome outcome = ReplaceOutcome::kReplaced;
  std::string detail;  // what failed, for the log
  bool ok() const { return outcome == ReplaceOutcome::kReplaced; }
};

// Where the new content of `path` is written before it takes the installed
// name: NAME_NewFile.EXT in the same folder, or NAME_NewFile2.EXT and so on
// when that name is on the disk already (a leftover that no journal names
// is left alone) or in `taken` (the new files of the same block: "a.txt"
// and "a.b.txt" would share one). Empty when no free name is found.
std::string FreeNewFilePath(const platform::FileSystem& files, std::string_view path,
                            const std::vector<std::string>& taken);

// The new file, closed, is checked: every write to it succeeded (`written`)
// and it holds `size` bytes. On failure it is deleted.
ReplaceResult CheckNewFile(platform::FileSystem& files, std::string_view fresh, std::uint64_t size, bool written);
// The outcome for a new file that could not even be created.
ReplaceResult NewFileNotCreated(std::string_view fresh, std::uint64_t size);

// A complete, checked new file and the installed path it is to take.
struct StagedFile {
  std::string installed;
  std::string fresh;
};

// The new files take their installed names as one step: all of them or
// none. A replacement recorded earlier is settled first (an unsettled or
// unreadable journal fails the step: no backup name is ever reused while
// the journal may still need it). Each file gets a backup name that is free
// (BackupName, numbered when taken), the journal names every file, then
// each installed file goes to its backup and its new file takes its name;
// the journal is marked complete, the backups deleted and the journal
// removed. When a rename fails, every file is put back as it was and the new
// files deleted; `failed` is then the index of the file that failed.
ReplaceResult InstallTogether(PatientFiles& files, ReplaceJournal& journal, const std::vector<StagedFile>& staged,
                              std::size_t& failed);

// What is done to the disk while a journaled replacement is finished or
// undone: one call per change, with its text and whether it succeeded.
using RepairNote = std::function<void(bool done, const std::string& what)>;
// Puts one file of a replacement that did not complete back as it was: the
// backup takes the installed name again (over a new file that had taken
// it), a file that did not exist before goes again, the new file is
// deleted. Safe to repeat after a crash in the middle of it. True when
// nothing of the replacement is left.
bool UndoEntry(PatientFiles& files, const JournalEntry& entry, const RepairNote& note);
// Finishes one file of a completed replacement: its backup and any new file
// left are deleted.
bool FinishEntry(PatientFiles& files, const JournalEntry& entry, const RepairNote& note);

// Finishes (complete) or undoes (not complete) what the journal records,
// last file first, and removes the journal when nothing is left of it.
enum class JournalSettlement {
  kNone,       // no journal
  kSettled,    // done and the journal removed
  kUnsettled,  // a change failed; the journal stays for the next try
  kDamaged,    // the journal cannot be read; it is left as it is
};
JournalSettlement SettleJournal(PatientFiles& files, ReplaceJournal& journal, const RepairNote& note);

}  // namespace morvalen::client
