/*
 * Replaces installed files without losing them. CheckNewFile checks the new content first.
 * InstallTogether then swaps the names for a whole block under a ReplaceJournal, which
 * SettleJournal finishes or undoes on a later call. PatientFiles wraps every rename and delete, so
 * a file held busy by another process is tried again after each of the policy's waits, with one
 * log line per retried operation. UndoEntry and FinishEntry check that a file exists before
 * touching it, so an interrupted settlement can simply be run again. The journal must be written
 * before the first rename and marked complete only after the last.
 */
#include "client/safe_replace.h"

#include <thread>

#include "client/path_parts.h"
#include "platform/ansi_case.h"

namespace morvalen::client {

PatientFiles::PatientFiles(platform::FileSystem& files, protocol::LogPort& log, std::string_view function,
                           RetryPolicy policy)
    : files_(files), log_(log), function_(function), policy_(std::move(policy)) {
  // A policy without a sleep gets the real thread sleep; a test can pass one that returns at once.
  if (!policy_.sleep) policy_.sleep = [](std::chrono::milliseconds wait) { std::this_thread::sleep_for(wait); };
}

bool PatientFiles::Rename(std::string_view from, std::string_view to) {
  return Retry("Rename", std::string(from) + " -> " + std::string(to), [&] { return files_.RenameFile(from, to); });
}

bool PatientFiles::Remove(std::string_view path) {
  // A read-only file (a backup of a read-only installed file) cannot be
  // deleted however long one waits: its attribute goes first.
  if (files_.RemoveFile(path)) return true;
  // Only a busy failure is worth clearing the read-only attribute for; any other kind goes
  // straight to Retry, which then gives up without a log line.
  if (files_.LastFailureKind() == platform::FileSystem::FailureKind::kBusy && files_.ClearReadOnly(path)) {
    if (files_.RemoveFile(path)) return true;
  }
  // first_failed is true because the attempts above already failed, so Retry starts with the first
  // wait instead of trying once more.
  return Retry("Delete", path, [&] { return files_.RemoveFile(path); }, true);
}

bool PatientFiles::Retry(std::string_view what, std::string_view path, const std::function<bool()>& attempt,
                         bool first_failed) {
  // An operation that succeeds on its first attempt returns here and leaves no log line.
  if (!first_failed && attempt()) return true;
  std::chrono::milliseconds waited{0};
  std::size_t tries = 0;
  bool done = false;
  // The loop stops on success, on a failure that is not busy, or when the waits run out. With the
  // six default waits all failing, tries is 6 and waited is 50+100+200+300+450+900 = 2000 ms,
  // logged as E4 "Given Up". Success after the first wait logs L4 with 1 try, 50 ms, "Done".
  while (!done && files_.LastFailureKind() == platform::FileSystem::FailureKind::kBusy &&
         tries < policy_.waits.size()) {
    policy_.sleep(policy_.waits[tries]);
    waited += policy_.waits[tries];
    ++tries;
    done = attempt();
  }
  // No wait was taken because the failure was not busy, so nothing is logged.
  if (tries == 0) return false;
  const std::string text = std::string(what) + " - File In Use, Retry " + std::to_string(tries) + " Times, " +
                           std::to_string(waited.count()) + " ms, " + (done ? "Done" : "Given Up") +
                           ", Path = " + std::string(path);
  log_.LogFileWrite(0, done ? "L4" : "E4", function_, text, done ? protocol::kLogOk : protocol::kLogFail);
  return done;
}

namespace {

using platform::EqualsIgnoreCase;

constexpr int kMostNumberedNames = 99;

// Names in `taken` are compared ignoring case, as Windows paths are.
bool Taken(const platform::FileSystem& files, const std::string& path, const std::vector<std::string>& taken) {
  if (files.FileExists(path)) return true;
  for (const std::string& other : taken)
    if (EqualsIgnoreCase(other, path)) return true;
  return false;
}

// The first name of the form `derive` gives that is neither on the disk nor taken.
template <class Derive>
std::string FreeDerivedPath(const platform::FileSystem& files, std::string_view path,
                            const std::vector<std::string>& taken, Derive derive) {
  const PathParts parts = SplitPath(path);
  // Numbers 1 to 99 are tried in order and the first free candidate wins. When all 99 are taken
  // the result is empty, which callers treat as failure.
  for (int number = 1; number <= kMostNumberedNames; ++number) {
    std::string candidate = parts.folder + derive(parts.name, number);
    if (!Taken(files, candidate, taken)) return candidate;
  }
  return {};
}

ReplaceResult WriteFailed(std::uint64_t on_disk, std::uint64_t expected, std::string_view fresh) {
  return {ReplaceOutcome::kWriteFailed, "Write Error, " + std::to_string(on_disk) + " of " +
                                            std::to_string(expected) + " Bytes Written, Path = " + std::string(fresh)};
}

void Quiet(bool, const std::string&) {}

// Undoes every file, last first; true when nothing of the step is left.
bool UndoAll(PatientFiles& files, const std::vector<JournalEntry>& entries, const RepairNote& note) {
  bool all = true;
  // UndoEntry is called before the &&, so one failed entry does not stop the entries after it from
  // being undone.
  for (auto e = entries.rbegin(); e != entries.rend(); ++e) all = UndoEntry(files, *e, note) && all;
  return all;
}

}  // namespace

std::string FreeNewFilePath(const platform::FileSystem& files, std::string_view path,
                            const std::vector<std::string>& taken) {
  return FreeDerivedPath(files, path, taken, [](std::string_view name, int n) { return NewFileName(name, n); });
}

ReplaceResult CheckNewFile(platform::FileSystem& files, std::string_view fresh, std::uint64_t expected,
                           bool written) {
  const auto size = files.FileSize(fresh);
  // A size that cannot be read counts as a failed write and is reported as 0 bytes.
  if (written && size && *size == expected) return {};
  // The incomplete file is deleted so it can never be installed.
  files.RemoveFile(fresh);
  return WriteFailed(size.value_or(0), expected, fresh);
}

ReplaceResult NewFileNotCreated(std::string_view fresh, std::uint64_t size) { return WriteFailed(0, size, fresh); }

bool UndoEntry(PatientFiles& files, const JournalEntry& e, const RepairNote& note) {
  platform::FileSystem& fs = files.files();
  bool clean = true;
  // Each change is reported to the note, and any failed change makes the whole entry unclean.
  auto step = [&](bool done, const std::string& what) {
    note(done, what);
    clean = clean && done;
  };
  if (fs.FileExists(e.backup)) {
    // Over the new file when it had taken the name already.
    step(files.Rename(e.backup, e.installed), "Restore Backup, " + e.backup + " -> " + e.installed);
  } else if (!e.had_installed && !fs.FileExists(e.fresh) && fs.FileExists(e.installed)) {
    // The new file took the name of a file that was not there before.
    step(files.Remove(e.installed), "Delete Installed New File, " + e.installed);
  }
  // Every branch here checks the disk first, so running this again after a partial undo only does
  // what is still left.
  if (fs.FileExists(e.fresh)) step(files.Remove(e.fresh), "Delete New File, " + e.fresh);
  return clean;
}

bool FinishEntry(PatientFiles& files, const JournalEntry& e, const RepairNote& note) {
  platform::FileSystem& fs = files.files();
  bool clean = true;
  // The backup is handled first, then any leftover new file; each is deleted only if it is still
  // on the disk.
  for (const auto& [path, what] : {std::pair{&e.backup, "Delete Backup, "}, std::pair{&e.fresh, "Delete New File, "}}) {
    if (!fs.FileExists(*path)) continue;
    const bool done = files.Remove(*path);
    note(done, what + *path);
    clean = clean && done;
  }
  return clean;
}

JournalSettlement SettleJournal(PatientFiles& files, ReplaceJournal& journal, const RepairNote& note) {
  ReplaceRecord record;
  // A missing journal and an unreadable one both return before any file is touched.
  switch (journal.Read(record)) {
    case ReplaceJournal::State::kNone:
      return JournalSettlement::kNone;
    case ReplaceJournal::State::kDamaged:
      return JournalSettlement::kDamaged;
    case ReplaceJournal::State::kRecorded:
      break;
  }
  bool clean = true;
  if (record.complete) {
    // A complete record is finished entry by entry; an incomplete one is undone through UndoAll,
    // last entry first.
    for (const JournalEntry& e : record.entries) clean = FinishEntry(files, e, note) && clean;
  } else {
    clean = UndoAll(files, record.entries, note);
  }
  // Remove runs only when every change succeeded, so after a partial settlement the record stays
  // for the next call.
  return clean && journal.Remove() ? JournalSettlement::kSettled : JournalSettlement::kUnsettled;
}

ReplaceResult InstallTogether(PatientFiles& files, ReplaceJournal& journal, const std::vector<StagedFile>& staged,
                              std::size_t& failed) {
  platform::FileSystem& fs = files.files();
  failed = 0;
  // The earlier settlement reports nothing (Quiet); only kNone and kSettled let the step go on.
  const JournalSettlement earlier = SettleJournal(files, journal, Quiet);
  if (earlier == JournalSettlement::kUnsettled || earlier == JournalSettlement::kDamaged)
    return {ReplaceOutcome::kSwapFailed, "Replace Error, An Earlier Replacement Is Not Settled, Installed File Kept, "
                                         "Journal = " + journal.path()};

  ReplaceRecord record;
  std::vector<std::string> backups;
  for (std::size_t i = 0; i < staged.size(); ++i) {
    const StagedFile& file = staged[i];
    JournalEntry entry{file.installed, {}, file.fresh, fs.FileExists(file.installed)};
    // A path the block names twice: the second file replaces the first one's new content.
    for (std::size_t j = 0; j < i; ++j) entry.had_installed |= EqualsIgnoreCase(staged[j].installed, file.installed);
    // A backup name must be free on the disk and also differ from the backups already chosen in
    // this block, so two entries for one path get different numbers.
    entry.backup = FreeDerivedPath(fs, file.installed, backups,
                                   [](std::string_view name, int n) { return BackupName(name, n); });
    if (entry.backup.empty()) {
      // Nothing has been journaled or renamed yet, so returning here leaves the disk as it was.
      failed = i;
      return {ReplaceOutcome::kSwapFailed, "Rename Error, No Free Backup Name, Installed File Kept, Path = " +
                                               file.installed};
    }
    backups.push_back(entry.backup);
    record.entries.push_back(std::move(entry));
  }
  // Writing the journal before any rename lets SettleJournal undo a crash that happens in the
  // middle of the swaps.
  if (!journal.Write(record))
    return {ReplaceOutcome::kSwapFailed, "Journal Write Error, Installed File Kept, Path = " + journal.path()};

  auto undo = [&](std::size_t at, std::string what, const std::string& path) -> ReplaceResult {
    failed = at;
    // Every entry is undone, including those not yet reached; for those, only the new file is
    // deleted. The journal is removed only after a clean undo, so otherwise it stays for the next
    // settlement.
    const bool restored = UndoAll(files, record.entries, Quiet) && journal.Remove();
    return {ReplaceOutcome::kSwapFailed,
            what + (restored ? "Installed File Kept" : "Installed File Left As " + record.entries[at].backup) +
                ", Path = " + path};
  };
  for (std::size_t i = 0; i < record.entries.size(); ++i) {
    const JournalEntry& e = record.entries[i];
    // An entry with no installed file skips the backup rename, and its new file simply takes the
    // name.
    if (e.had_installed && !files.Rename(e.installed, e.backup)) return undo(i, "Rename Error, ", e.installed);
    if (!files.Rename(e.fresh, e.installed)) return undo(i, "Replace Error, ", e.installed);
  }
  record.complete = true;
  // The journal on the disk still records an incomplete step, so a failed completion mark undoes
  // all the swaps.
  if (!journal.Write(record)) return undo(record.entries.size() - 1, "Journal Write Error, ", journal.path());
  // Every new file is in place; a backup that stays is deleted at the next start.
  bool clean = true;
  for (const JournalEntry& e : record.entries) clean = FinishEntry(files, e, Quiet) && clean;
  // If a backup could not be deleted, the journal stays, marked complete, for SettleJournal to
  // finish later; the step still counts as a success.
  if (clean) journal.Remove();
  return {};
}

}  // namespace morvalen::client
