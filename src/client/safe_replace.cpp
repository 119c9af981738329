#include "client/safe_replace.h"

#include <thread>

#include "client/path_parts.h"

namespace morvalen::client {

PatientFiles::PatientFiles(platform::FileSystem& files, protocol::LogPort& log, std::string_view function,
                           RetryPolicy policy)
    : files_(files), log_(log), function_(function), policy_(std::move(policy)) {
  if (!policy_.sleep) policy_.sleep = [](std::chrono::milliseconds wait) { std::this_thread::sleep_for(wait); };
}

bool PatientFiles::Rename(std::string_view from, std::string_view to) {
  return Retry("Rename", std::string(from) + " -> " + std::string(to), [&] { return files_.RenameFile(from, to); });
}

bool PatientFiles::Remove(std::string_view path) {
  // A read-only file (a backup of a read-only installed file) cannot be
  // deleted however long one waits: its attribute goes first.
  if (files_.RemoveFile(path)) return true;
  if (files_.LastFailureKind() == platform::FileSystem::FailureKind::kBusy && files_.ClearReadOnly(path)) {
    if (files_.RemoveFile(path)) return true;
  }
  return Retry("Delete", path, [&] { return files_.RemoveFile(path); }, true);
}

bool PatientFiles::Retry(std::string_view what, std::string_view path, const std::function<bool()>& attempt,
                         bool first_failed) {
  if (!first_failed && attempt()) return true;
  std::chrono::milliseconds waited{0};
  std::size_t tries = 0;
  bool done = false;
  while (!done && files_.LastFailureKind() == platform::FileSystem::FailureKind::kBusy &&
         tries < policy_.waits.size()) {
    policy_.sleep(policy_.waits[tries]);
    waited += policy_.waits[tries];
    ++tries;
    done = attempt();
  }
  if (tries == 0) return false;
  const std::string text = std::string(what) + " - File In Use, Retry " + std::to_string(tries) + " Times, " +
                           std::to_string(waited.count()) + " ms, " + (done ? "Done" : "Given Up") +
                           ", Path = " + std::string(path);
  log_.LogFileWrite(0, done ? "L4" : "E4", function_, text, done ? protocol::kLogOk : protocol::kLogFail);
  return done;
}

namespace {

// A backup left by an earlier run that failed halfway: it is the installed
// file when that is missing, and redundant when the installed file is there.
void SettleLeftoverBackup(PatientFiles& files, const std::string& path, const std::string& backup) {
  if (!files.files().FileExists(backup)) return;
  if (files.files().FileExists(path)) {
    files.Remove(backup);
  } else {
    files.Rename(backup, path);
  }
}

constexpr std::string_view kFuncRepair = "uClient.RepairLeftovers";
constexpr std::string_view kBackupMark = "_BackUpFile";
constexpr std::string_view kNewFileMark = "_NewFile";

// NAME.EXT from NAME_BackUpFile.EXT (mark = "_BackUpFile"); empty when the
// name is no such leftover or tells no name.
std::string LeftoverOf(std::string_view leftover, std::string_view mark) {
  const std::size_t at = leftover.find(mark);
  if (at == std::string_view::npos || at == 0) return {};
  const std::string_view rest = leftover.substr(at + mark.size());
  if (!rest.empty() && rest.front() != '.') return {};
  return std::string(leftover.substr(0, at)) + std::string(rest);
}

// Whether a file of the folder has this backup name: the installed file.
bool InstalledFileThere(const std::vector<platform::DirEntry>& entries, std::string_view backup) {
  for (const platform::DirEntry& entry : entries)
    if (!entry.is_directory && entry.name != backup && BackupName(entry.name) == backup) return true;
  return false;
}

}  // namespace

int RepairReplacementLeftovers(PatientFiles& files, protocol::LogPort& log, const std::vector<std::string>& folders) {
  int changes = 0;
  auto note = [&](bool done, const std::string& what) {
    log.LogFileWrite(0, done ? "L1" : "E1", kFuncRepair, "Replace Repair - " + what + (done ? "" : " Failed"),
                     done ? protocol::kLogOk : protocol::kLogFail);
    if (done) ++changes;
  };
  for (const std::string& folder : folders) {
    const std::vector<platform::DirEntry> entries = files.files().ListDirectory(folder, "*");
    for (const platform::DirEntry& entry : entries) {
      if (entry.is_directory) continue;
      const std::string path = folder + entry.name;
      if (!LeftoverOf(entry.name, kNewFileMark).empty()) {
        note(files.Remove(path), "Delete New File, " + path);
      } else if (const std::string installed = LeftoverOf(entry.name, kBackupMark); !installed.empty()) {
        if (InstalledFileThere(entries, entry.name)) {
          note(files.Remove(path), "Delete Backup, " + path);
        } else {
          note(files.Rename(path, folder + installed), "Restore Backup, " + path + " -> " + folder + installed);
        }
      }
    }
  }
  return changes;
}

namespace {

ReplaceResult WriteFailed(std::uint64_t on_disk, std::uint64_t expected, const std::string& fresh) {
  return {ReplaceOutcome::kWriteFailed, "Write Error, " + std::to_string(on_disk) + " of " +
                                            std::to_string(expected) + " Bytes Written, Path = " + fresh};
}

}  // namespace

std::string NewFilePath(std::string_view path) {
  const PathParts parts = SplitPath(path);
  return parts.folder + NewFileName(parts.name);
}

std::unique_ptr<platform::OutputFile> OpenNewFile(PatientFiles& files, std::string_view path_text) {
  const std::string path(path_text);
  const PathParts parts = SplitPath(path);
  SettleLeftoverBackup(files, path, parts.folder + BackupName(parts.name));
  return files.files().CreateOutput(NewFilePath(path));
}

ReplaceResult NewFileNotCreated(std::string_view path, std::uint64_t size) {
  return WriteFailed(0, size, NewFilePath(path));
}

ReplaceResult PutNewFileInPlace(PatientFiles& files, std::string_view path_text, std::uint64_t expected,
                                bool written) {
  platform::FileSystem& fs = files.files();
  const std::string path(path_text);
  const PathParts parts = SplitPath(path);
  const std::string backup = parts.folder + BackupName(parts.name);
  const std::string fresh = NewFilePath(path);

  const auto size = fs.FileSize(fresh);
  if (!written || !size || *size != expected) {
    fs.RemoveFile(fresh);
    return WriteFailed(size.value_or(0), expected, fresh);
  }

  const bool had_installed = fs.FileExists(path);
  if (had_installed && !files.Rename(path, backup)) {
    fs.RemoveFile(fresh);
    return {ReplaceOutcome::kSwapFailed, "Rename Error, Installed File Kept, Path = " + path};
  }
  if (!files.Rename(fresh, path)) {
    const bool restored = !had_installed || files.Rename(backup, path);
    fs.RemoveFile(fresh);
    return {ReplaceOutcome::kSwapFailed,
            std::string("Replace Error, ") + (restored ? "Installed File Kept" : "Installed File Left As " + backup) +
                ", Path = " + path};
  }
  // The new file is in place; a backup that stays is settled at the next write.
  if (had_installed) files.Remove(backup);
  return {};
}

}  // namespace morvalen::client
