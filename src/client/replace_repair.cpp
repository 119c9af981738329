/*
 * Runs the repair at start. SettleJournal finishes or undoes the replacement the journal records;
 * each of its changes is logged through RepairLog, and each successful one is counted. A journal
 * that cannot be settled or read is logged as kept. The given folders are then searched for files
 * whose names contain "_BackUpFile" or "_NewFile" that the journal does not name; these are only
 * logged, never touched. A "-seen" file beside the journal holds the leftovers found by the last
 * search, so a leftover is logged only on the first search that finds it.
 */
#include "client/replace_repair.h"

#include <algorithm>

#include "client/path_parts.h"
#include "platform/ansi_case.h"

namespace morvalen::client {
namespace {

constexpr std::string_view kFuncRepair = "uClient.RepairLeftovers";

// The marker may appear anywhere in the name, not only just before the extension.
bool LooksLikeLeftover(std::string_view name) {
  return name.find("_BackUpFile") != std::string_view::npos || name.find("_NewFile") != std::string_view::npos;
}

// Paths compare without regard to case. A file counts as named when it equals any of an entry's
// three paths.
bool Named(const ReplaceRecord& record, const std::string& path) {
  return std::any_of(record.entries.begin(), record.entries.end(), [&](const JournalEntry& e) {
    return platform::EqualsIgnoreCase(e.backup, path) || platform::EqualsIgnoreCase(e.fresh, path) ||
           platform::EqualsIgnoreCase(e.installed, path);
  });
}

// Reads the "\r\n"-separated list that ReportLeftovers writes. An absent text gives no lines, and
// a last line without a break is still kept.
std::vector<std::string> Lines(const std::optional<std::string>& text) {
  std::vector<std::string> lines;
  if (!text) return lines;
  std::string_view rest = *text;
  while (!rest.empty()) {
    const std::size_t end = rest.find("\r\n");
    lines.emplace_back(rest.substr(0, end));
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 2);
  }
  return lines;
}

// Leftovers no journal names: logged when first found. The list of those
// already reported lives beside the journal; a leftover that goes and comes
// back is reported again.
void ReportLeftovers(platform::FileSystem& fs, protocol::LogPort& log, const ReplaceJournal& journal,
                     const std::vector<std::string>& folders) {
  ReplaceRecord record;
  // The state is ignored: with no journal, or a damaged one, `record` stays empty and every
  // leftover counts as unnamed.
  journal.Read(record);
  std::vector<std::string> found;
  for (const std::string& folder : folders)
    for (const platform::DirEntry& entry : fs.ListDirectory(folder, "*"))
      if (!entry.is_directory && LooksLikeLeftover(entry.name) && !Named(record, folder + entry.name))
        found.push_back(folder + entry.name);
  const std::string seen_path = journal.path() + "-seen";
  const std::vector<std::string> seen = Lines(fs.FileExists(seen_path) ? fs.ReadFile(seen_path) : std::nullopt);
  // When the search matches the saved list exactly, in the same order, nothing is logged and the
  // file is not rewritten.
  if (found == seen) return;
  // Only paths missing from the saved list are logged. The list is then replaced by this search,
  // so a path that drops out of it is logged again when it comes back.
  for (const std::string& path : found)
    if (std::find(seen.begin(), seen.end(), path) == seen.end())
      log.LogFileWrite(0, "L1", kFuncRepair, "Replace Repair - Not In A Journal, Left Alone, " + path,
                       protocol::kLogOk);
  // With no leftovers the seen file is deleted, so any later leftover counts as new.
  if (found.empty()) {
    fs.RemoveFile(seen_path);
    return;
  }
  const std::string folder = SplitPath(seen_path).folder;
  if (!fs.DirectoryExists(folder)) fs.CreateDirectories(folder);
  std::string text;
  for (const std::string& path : found) text += path + "\r\n";
  // Failures here are ignored; at worst, leftovers are logged again on the next run.
  if (const std::optional<std::string> beside = fs.WriteFileBeside(seen_path, text))
    if (!fs.RenameFile(*beside, seen_path)) fs.RemoveFile(*beside);
}

}  // namespace

RepairNote RepairLog(protocol::LogPort& log, std::string_view function) {
  // The function name is copied into the closure, but the log is captured by reference and must
  // outlive the returned note.
  return [&log, name = std::string(function)](bool done, const std::string& what) {
    log.LogFileWrite(0, done ? "L1" : "E1", name, "Replace Repair - " + what + (done ? "" : " Failed"),
                     done ? protocol::kLogOk : protocol::kLogFail);
  };
}

int RepairAtStart(PatientFiles& files, ReplaceJournal& journal, protocol::LogPort& log,
                  const std::vector<std::string>& folders) {
  int changes = 0;
  const RepairNote note = RepairLog(log, kFuncRepair);
  // Failed changes are logged with " Failed" but are not counted.
  const JournalSettlement settled = SettleJournal(files, journal, [&](bool done, const std::string& what) {
    note(done, what);
    if (done) ++changes;
  });
  // The journal stays on disk in both cases, and the leftover search still runs afterwards.
  if (settled == JournalSettlement::kUnsettled || settled == JournalSettlement::kDamaged) {
    log.LogFileWrite(0, "E1", kFuncRepair,
                     std::string("Replace Repair - Journal ") +
                         (settled == JournalSettlement::kDamaged ? "Unreadable" : "Not Settled") +
                         ", Kept For The Next Start, " + journal.path(),
                     protocol::kLogFail);
  }
  ReportLeftovers(files.files(), log, journal, folders);
  return changes;
}

}  // namespace morvalen::client
