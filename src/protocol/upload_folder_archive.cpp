/*
 * Archives a folder tree into a ZIP file through a ZipWriter that writes to a ZipFileSink on the
 * file system port. FolderWalk lists each folder, sorts it by name, and adds folders and files,
 * counting them into the caller's ZipFolderStats. A file or folder that cannot be added is logged
 * as "E1" and counted as skipped. Only a failing sink ends the walk, after which ZipFolder removes
 * the partial archive. ArchiveFolderForUpload first makes sure the folder exists and writes the
 * marker into it, so the marker becomes one of the archived entries.
 */
#include "protocol/upload_folder_archive.h"

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

#include "common/number_format.h"
#include "platform/text_codec.h"
#include "protocol/zip_file_sink.h"
#include "protocol/zip_writer.h"

namespace morvalen::protocol {
namespace {

// Folder nesting beyond this is taken for a link loop and not followed.
constexpr int kMaxDepth = 64;

std::string_view TrimSeparators(std::string_view path) {
  while (path.size() > 3 && (path.back() == '\\' || path.back() == '/')) path.remove_suffix(1);
  return path;
}

std::string Join(std::string_view folder, std::string_view name) {
  std::string out(TrimSeparators(folder));
  // No backslash is added after a root such as "C:\" or to an empty folder. An empty name gives
  // the folder with a trailing backslash, which is the path listed for the top folder.
  if (!out.empty() && out.back() != '\\') out += '\\';
  out += name;
  return out;
}

std::string TimeText(const platform::LocalDateTime& t) {
  char text[32];
  // Gives the form "YYYY-MM-DD hh:mm:ss.mmm" with milliseconds.
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", t.year, t.month, t.day, t.hour,
                t.minute, t.second, t.millisecond);
  return text;
}

void LogError(LogPort& log, const std::string& message) {
  // Every error goes out with handle 0, type "E1" and kLogFail under the upload function name.
  log.LogFileWrite(0, "E1", kUploadLogFunction, message, kLogFail);
}

struct PendingFolder {
  std::string relative;  // "" for the archived folder itself
  int depth = 0;
};

// Walks the folder tree and feeds the writer; false only when the archive
// could not be written.
class FolderWalk {
 public:
  FolderWalk(const ZipFolderPorts& ports, std::string_view folder, std::string_view archive_path,
             ZipWriter& writer, ZipFolderStats& stats)
      : ports_(ports), folder_(TrimSeparators(folder)), archive_path_(archive_path), writer_(writer),
        stats_(stats) {}

  // An explicit stack instead of recursion. Each folder's entries are all written before any
  // subfolder is walked, and subfolders are then walked depth-first in name order.
  bool Run() {
    std::vector<PendingFolder> pending{{"", 0}};
    while (!pending.empty()) {
      PendingFolder current = std::move(pending.back());
      pending.pop_back();
      std::vector<PendingFolder> below;
      if (!ArchiveEntries(current, below)) return false;
      // Sorted names, first folder first, whatever order the system lists in.
      std::move(below.rbegin(), below.rend(), std::back_inserter(pending));
    }
    return true;
  }

 private:
  bool ArchiveEntries(const PendingFolder& current, std::vector<PendingFolder>& below) {
    auto entries = ports_.files.ListDirectory(Join(folder_, current.relative), "*");
    // std::string comparison, so the order is by byte values of the ANSI names.
    std::sort(entries.begin(), entries.end(),
              [](const platform::DirEntry& a, const platform::DirEntry& b) { return a.name < b.name; });
    for (const auto& entry : entries) {
      std::string relative = current.relative.empty() ? entry.name : current.relative + "\\" + entry.name;
      std::string full = Join(folder_, relative);
      bool ok = entry.is_directory ? AddFolder(relative, full, entry, current.depth, below)
                                   : AddFile(relative, full, entry);
      if (!ok) return false;
    }
    return true;
  }

  bool AddFolder(const std::string& relative, const std::string& full, const platform::DirEntry& entry,
                 int depth, std::vector<PendingFolder>& below) {
    // The top folder has depth 0, so folders up to depth 63 are added. A deeper folder is skipped
    // together with everything below it.
    if (depth + 1 >= kMaxDepth) return Skip(full, "folders nested too deep");
    ZipAddResult added = writer_.AddDirectory(relative, ports_.clock.ToLocal(entry.last_write));
    // Only a sink failure ends the walk; any other result that is not kAdded is logged as the
    // archive limit.
    if (added == ZipAddResult::kSinkFailed) return false;
    if (added != ZipAddResult::kAdded) return Skip(full, "archive limit of 4 GiB or 65,535 entries reached");
    ++stats_.folders;
    below.push_back({relative, depth + 1});
    return true;
  }

  bool AddFile(const std::string& relative, const std::string& full, const platform::DirEntry& entry) {
    // The archive is written inside the walked tree only when it lies in the folder, and it is
    // then left out without being counted as skipped.
    if (full == archive_path_) return true;
    auto input = ports_.reader.OpenRead(full);
    if (!input) return Skip(full, "cannot be opened, in use by another process or not readable");
    // The listed size is passed along with the opened file.
    ZipAddResult added = writer_.AddFile(relative, ports_.clock.ToLocal(entry.last_write), *input, entry.size);
    switch (added) {
      case ZipAddResult::kAdded:
        ++stats_.files;
        return true;
      // A file cut short is counted as written, not skipped, and gets its own "E1" line.
      case ZipAddResult::kReadCut:
        ++stats_.files;
        LogError(ports_.log, "Zip File Incomplete= " + full + ", reading failed part way; archived up to there");
        return true;
      case ZipAddResult::kUnreadable:
        return Skip(full, "cannot be read");
      case ZipAddResult::kLimitExceeded:
        return Skip(full, "archive limit of 4 GiB or 65,535 entries reached");
      case ZipAddResult::kSinkFailed:
        return false;
    }
    // Reached only for a result value not handled in the switch.
    return false;
  }

  // Always returns true, so skipping never stops the walk.
  bool Skip(const std::string& full, std::string_view why) {
    ++stats_.skipped;
    LogError(ports_.log, "Zip Skip= " + full + ", " + std::string(why));
    return true;
  }

  const ZipFolderPorts& ports_;
  std::string folder_;
  std::string archive_path_;
  ZipWriter& writer_;
  ZipFolderStats& stats_;
};

}  // namespace

// Trailing separators are removed first, so "C:\...\Log\" also gives "C:\...\Log.zip".
std::string UploadArchivePath(std::string_view folder) { return std::string(TrimSeparators(folder)) + ".zip"; }

std::string UploadMarkerPath(std::string_view folder) { return Join(folder, kUploadMarkerName); }

std::string UploadMarkerText(std::string_view folder, const platform::LocalDateTime& now) {
  // The folder is converted from ANSI and written as it was passed, including any trailing
  // backslash.
  return " 빈폴더 압축 방지, 임의 파일 생성\r\n\r\n " + platform::AnsiToUtf8(folder) + "\r\n\r\n " + TimeText(now) +
         "\r\n";
}

bool ZipFolder(const ZipFolderPorts& ports, std::string_view folder, std::string_view archive_path,
               ZipFolderStats* stats) {
  ZipFolderStats local;
  // The counts are reset even when the caller passed no stats.
  ZipFolderStats& counts = stats != nullptr ? *stats : local;
  counts = {};
  const std::string archive(archive_path);
  ZipFileSink sink(ports.files, archive);
  bool ok = sink.Create();
  if (ok) {
    ZipWriter writer(sink);
    // Short-circuits, so Finish and Flush run only after a complete walk. archive_size is taken
    // from the writer even when a step failed.
    ok = FolderWalk(ports, folder, archive, writer, counts).Run() && writer.Finish() && sink.Flush();
    counts.archive_size = writer.bytes_written();
  }
  if (!ok) {
    // Runs also when Create failed, so no file of that name is left.
    ports.files.RemoveFile(archive);
    LogError(ports.log, "Zip Directory Error= " + std::string(folder) + " -> " + archive +
                            ", the archive could not be written");
    return false;
  }
  ports.log.LogFileWrite(0, "L5", kUploadLogFunction,
                         "Zip Directory= " + std::string(folder) + " -> " + archive +
                             ", Files= " + std::to_string(counts.files) +
                             ", Folders= " + std::to_string(counts.folders) +
                             ", Skipped= " + std::to_string(counts.skipped) +
                             ", Size= " + common::GroupThousands(static_cast<long long>(counts.archive_size)) +
                             " Bytes",
                         kLogOk);
  return true;
}

bool ArchiveFolderForUpload(const ZipFolderPorts& ports, std::string_view folder, ZipFolderStats* stats) {
  // Creation is tried only when the folder is missing.
  if (!ports.files.DirectoryExists(folder) && !ports.files.CreateDirectories(folder)) {
    LogError(ports.log, "Zip Directory Error= " + std::string(folder) + ", the folder could not be created");
    return false;
  }
  std::string marker = UploadMarkerPath(folder);
  // The marker is written before the walk so it is archived with the rest.
  if (!ports.files.WriteFile(marker, UploadMarkerText(folder, ports.clock.LocalNow()))) {
    // The folder's files are still worth sending without it.
    LogError(ports.log, "Zip Directory Error= " + marker + ", the marker file could not be written");
  }
  return ZipFolder(ports, folder, UploadArchivePath(folder), stats);
}

}  // namespace morvalen::protocol
