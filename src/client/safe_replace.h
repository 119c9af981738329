#pragma once
// Putting a file in place so that the installed file is never lost: the new
// content is written beside it and checked first, and only then are the
// names swapped. A rename or delete that fails because another process holds
// the file (virus scanners often hold a fresh file for a second or two) is
// tried again for about two seconds before it counts as failed.
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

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
  kSwapFailed,     // the names could not be swapped; the installed file keeps its old content
};

struct ReplaceResult {
  ReplaceOutcome outcome = ReplaceOutcome::kReplaced;
  std::string detail;  // what failed, for the log
  bool ok() const { return outcome == ReplaceOutcome::kReplaced; }
};

// Leftovers of replacements that were cut short (a power cut between the
// renames leaves the installed file missing, its backup holding the old
// content and the new file the new one), settled in each of `folders`
// (paths ending in a backslash) without waiting for the next write of that
// file: a backup whose installed file is missing takes the installed name
// again (NAME_BackUpFile.EXT -> NAME.EXT: a name with more dots cannot be
// told from the backup's), one whose installed file is there is deleted, and
// every new file is deleted (it never took the installed name; the server
// sends it again). Each change is logged. Returns the number of changes.
int RepairReplacementLeftovers(PatientFiles& files, protocol::LogPort& log, const std::vector<std::string>& folders);

// The new content of `path` is written to its new-file name in the same
// folder (NAME_NewFile.EXT) and takes the installed name only when it is
// complete. The folder must exist.
//
// NewFilePath is that new file's path.
std::string NewFilePath(std::string_view path);
// OpenNewFile creates the new file, empty, for writing; nullptr when it
// cannot be created. A backup left over by an earlier run is settled first:
// put back when the installed file is missing, deleted when it is there.
std::unique_ptr<platform::OutputFile> OpenNewFile(PatientFiles& files, std::string_view path);
// The new file, closed, is checked: every write to it succeeded (`written`)
// and it holds `size` bytes; then installed -> backup name, new file ->
// installed, backup deleted. On any failure the new file is deleted and the
// backup goes back under the installed name.
ReplaceResult PutNewFileInPlace(PatientFiles& files, std::string_view path, std::uint64_t size, bool written);
// The outcome for a new file that could not even be created.
ReplaceResult NewFileNotCreated(std::string_view path, std::uint64_t size);

}  // namespace morvalen::client
