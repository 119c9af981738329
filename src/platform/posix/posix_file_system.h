/*
 * Declares the file system the native build runs on: every operation takes a Windows path and
 * works on the host file it maps to below root_. The private helpers carry that mapping:
 * DirectPath splits a path into a base directory and a list of components, the same pair
 * ResolveWithoutCase takes, and Resolve returns a host path while filling a stat record.
 */
#pragma once
// File system adapter of the native build: Windows paths are mapped below a
// root directory ("C:\Morvalen\x.ini" -> <root>/Morvalen/x.ini; another drive
// letter D: -> <root>/_D/...). Path components are matched without regard to
// ASCII letter case, as Windows does, when no exact match exists.
#include <sys/stat.h>

#include <filesystem>
#include <optional>

#include "platform/file_system.h"

namespace morvalen::platform {

class PosixFileSystem final : public FileSystem {
 public:
  // root is moved into root_, and every mapped path lies below it; the tests show that ".." cannot
  // climb past it (C:\..\..\etc maps to <root>/etc).
  explicit PosixFileSystem(std::filesystem::path root);

  // The host path a Windows path maps to (existing components resolved
  // case-insensitively).
  std::filesystem::path HostPath(std::string_view windows_path) const;
  const std::filesystem::path& root() const { return root_; }

  bool FileExists(std::string_view path) const override;
  bool DirectoryExists(std::string_view path) const override;
  std::optional<std::uint64_t> FileSize(std::string_view path) const override;
  std::optional<FileTime> LastWriteTime(std::string_view path) const override;
  bool SetLastWriteTime(std::string_view path, FileTime time) override;
  std::optional<std::string> ReadFile(std::string_view path) const override;
  // An offset at or past the end yields an empty string, not nullopt; pipes, directories and
  // missing files yield nullopt.
  std::optional<std::string> ReadFileRange(std::string_view path, std::uint64_t offset,
                                           std::size_t length) const override;
  bool WriteFile(std::string_view path, std::string_view bytes) override;
  // Returns the Windows path of a new file in path's folder, distinct on each call, ready to be
  // renamed over path; nullopt when the folder is missing or the bytes do not fit.
  std::optional<std::string> WriteFileBeside(std::string_view path, std::string_view bytes) override;
  std::unique_ptr<OutputFile> CreateOutput(std::string_view path) override;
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

 private:
  int OpenForAppend(std::string_view path) const;
  std::optional<std::filesystem::path> DirectPath(std::string_view windows_path, std::filesystem::path& base,
                                                  std::vector<std::string>& parts) const;
  std::filesystem::path Resolve(std::string_view windows_path, struct stat& info) const;
  std::filesystem::path ResolveWithoutCase(const std::filesystem::path& base,
                                           const std::vector<std::string>& parts) const;
  std::filesystem::path root_;
};

}  // namespace morvalen::platform
