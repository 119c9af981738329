#pragma once
// File system port. Paths are Windows paths in the ANSI code page
// ("C:\Morvalen\Update\UpdateConfig.ini"); the posix adapter maps them below a
// root directory. Every call opens and closes what it touches.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_lock.h"

namespace morvalen::platform {

using FileTime = std::chrono::system_clock::time_point;

// One file opened for writing piece by piece (a download that need not fit
// in memory); closed when the object goes.
class OutputFile {
 public:
  virtual ~OutputFile() = default;
  // Writes every byte; false when not all of them could be written (a full
  // disk): what fitted stays in the file.
  virtual bool Write(std::string_view bytes) = 0;
};

struct DirEntry {
  std::string name;  // file name only, ANSI code page
  bool is_directory = false;
  std::uint64_t size = 0;
  FileTime last_write{};
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  virtual bool FileExists(std::string_view path) const = 0;
  virtual bool DirectoryExists(std::string_view path) const = 0;
  // Size in bytes; nullopt when the file is missing or cannot be queried.
  virtual std::optional<std::uint64_t> FileSize(std::string_view path) const = 0;
  virtual std::optional<FileTime> LastWriteTime(std::string_view path) const = 0;
  virtual bool SetLastWriteTime(std::string_view path, FileTime time) = 0;

  // The whole file; nullopt when it is missing or unreadable.
  virtual std::optional<std::string> ReadFile(std::string_view path) const = 0;
  // Up to `length` bytes from `offset` (fewer at the end of the file); nullopt
  // when the path is not a readable regular file. Never waits for a writer
  // (a pipe or device is refused, not read).
  virtual std::optional<std::string> ReadFileRange(std::string_view path, std::uint64_t offset,
                                                   std::size_t length) const = 0;
  // Creates or truncates the file and writes the bytes.
  virtual bool WriteFile(std::string_view path, std::string_view bytes) = 0;
  // Writes the bytes, flushed to the disk, into a new file with a name of its
  // own in the folder of `path`, and returns that name; RenameFile(name, path)
  // then replaces `path` in one step. nullopt when not every byte could be
  // written (a full disk): then nothing is left behind.
  virtual std::optional<std::string> WriteFileBeside(std::string_view path, std::string_view bytes) = 0;
  // Creates the file (truncating one of that name) and opens it for writing
  // piece by piece; nullptr when it cannot be created.
  virtual std::unique_ptr<OutputFile> CreateOutput(std::string_view path) = 0;
  // Bytes this user may still write on the drive that holds `path` (a file
  // or folder that need not exist yet: the nearest existing folder above it
  // tells the drive); nullopt when that cannot be told.
  virtual std::optional<std::uint64_t> FreeSpace(std::string_view path) const = 0;
  // Takes the cross-process lock of `path` (the file need not exist), waiting
  // at most `timeout` for another holder; nullptr when it was not taken.
  virtual std::unique_ptr<FileLock> LockFile(std::string_view path, std::chrono::milliseconds timeout) = 0;
  // Opens for appending (creating when missing), writes the bytes with one
  // write call and closes.
  virtual bool AppendFile(std::string_view path, std::string_view bytes) = 0;
  // As AppendFile, unless the file already holds more than size_limit bytes:
  // then it is left as it is. The size is taken from the opened file, so the
  // check and the append cost one open.
  enum class AppendResult { kAppended, kTooLarge, kFailed };
  virtual AppendResult AppendIfNotLarger(std::string_view path, std::string_view bytes,
                                         std::uint64_t size_limit) = 0;

  // Creates the folder and every missing parent; true when it exists afterwards.
  virtual bool CreateDirectories(std::string_view path) = 0;
  virtual bool RemoveFile(std::string_view path) = 0;
  // Moves or renames; an existing target is replaced.
  virtual bool RenameFile(std::string_view from, std::string_view to) = 0;
  // Copies; an existing target is replaced.
  virtual bool Copy(std::string_view from, std::string_view to) = 0;

  // Entries of a folder whose names match a wildcard mask ("*.log", "*");
  // "." and ".." are never listed.
  virtual std::vector<DirEntry> ListDirectory(std::string_view folder,
                                              std::string_view mask) const = 0;

  // The absolute Windows form of a path (relative paths against the current folder).
  virtual std::string FullPath(std::string_view path) const = 0;

  // Why the last failed call of this thread failed: kBusy when another
  // process holds the file (sharing or lock violation, access denied), which
  // often passes within a second or two; kOther for everything else. Ask
  // right after the failed call.
  enum class FailureKind { kBusy, kOther };
  virtual FailureKind LastFailureKind() const { return FailureKind::kOther; }
  // Clears the read-only attribute that keeps a file from being deleted; true
  // only when the file had it and has it no more.
  virtual bool ClearReadOnly(std::string_view) { return false; }
};

}  // namespace morvalen::platform
