/*
 * Declares the Win32 adapter of the FileSystem interface, with every member an override. Queries
 * are const, and calls that create, change or remove files are not. The failure state read by
 * LastFailureKind is kept per thread, so it reflects only the calling thread's last failed
 * RemoveFile or RenameFile.
 */
#pragma once
// File system adapter on the Win32 API (wide calls; ANSI paths converted at the call).
#include "platform/file_system.h"

namespace morvalen::platform {

class Win32FileSystem final : public FileSystem {
 public:
  bool FileExists(std::string_view path) const override;
  bool DirectoryExists(std::string_view path) const override;
  std::optional<std::uint64_t> FileSize(std::string_view path) const override;
  std::optional<FileTime> LastWriteTime(std::string_view path) const override;
  bool SetLastWriteTime(std::string_view path, FileTime time) override;
  std::optional<std::string> ReadFile(std::string_view path) const override;
  std::optional<std::string> ReadFileRange(std::string_view path, std::uint64_t offset,
                                           std::size_t length) const override;
  bool WriteFile(std::string_view path, std::string_view bytes) override;
  // Returns the full path of a new, flushed temporary file next to path, or nullopt when it could
  // not be written.
  std::optional<std::string> WriteFileBeside(std::string_view path, std::string_view bytes) override;
  std::unique_ptr<OutputFile> CreateOutput(std::string_view path) override;
  // The free space of the drive that holds path, found through the nearest existing folder when
  // path does not exist yet.
  std::optional<std::uint64_t> FreeSpace(std::string_view path) const override;
  std::unique_ptr<FileLock> LockFile(std::string_view path, std::chrono::milliseconds timeout) override;
  bool AppendFile(std::string_view path, std::string_view bytes) override;
  AppendResult AppendIfNotLarger(std::string_view path, std::string_view bytes,
                                 std::uint64_t size_limit) override;
  bool CreateDirectories(std::string_view path) override;
  bool RemoveFile(std::string_view path) override;
  bool RenameFile(std::string_view from, std::string_view to) override;
  bool Copy(std::string_view from, std::string_view to) override;
  std::vector<DirEntry> ListDirectory(std::string_view folder,
                                      std::string_view mask) const override;
  std::string FullPath(std::string_view path) const override;
  FailureKind LastFailureKind() const override;
  bool ClearReadOnly(std::string_view path) override;
};

}  // namespace morvalen::platform
