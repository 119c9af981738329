/*
 * Each override hands its arguments unchanged to the wrapped file system and returns its answer
 * unchanged, so an instance on its own behaves exactly like the wrapped one. A derived double
 * overrides only the calls it changes or records and reaches the real file system through the
 * protected disk_. Every call it leaves alone keeps going straight through.
 */
#pragma once
// A file system that passes every call to another one: the base of test
// doubles that change or watch a few calls of a real file system.
#include "platform/file_system.h"

namespace morvalen::platform::testing {

class ForwardingFiles : public FileSystem {
 public:
  // Keeps a reference only: the wrapped file system is not owned and must outlive this object.
  explicit ForwardingFiles(FileSystem& disk) : disk_(disk) {}

  bool FileExists(std::string_view path) const override { return disk_.FileExists(path); }
  bool DirectoryExists(std::string_view path) const override { return disk_.DirectoryExists(path); }
  std::optional<std::uint64_t> FileSize(std::string_view path) const override { return disk_.FileSize(path); }
  std::optional<FileTime> LastWriteTime(std::string_view path) const override { return disk_.LastWriteTime(path); }
  bool SetLastWriteTime(std::string_view path, FileTime time) override { return disk_.SetLastWriteTime(path, time); }
  std::optional<std::string> ReadFile(std::string_view path) const override { return disk_.ReadFile(path); }
  std::optional<std::string> ReadFileRange(std::string_view path, std::uint64_t offset,
                                           std::size_t length) const override {
    return disk_.ReadFileRange(path, offset, length);
  }
  bool WriteFile(std::string_view path, std::string_view bytes) override { return disk_.WriteFile(path, bytes); }
  std::optional<std::string> WriteFileBeside(std::string_view path, std::string_view bytes) override {
    return disk_.WriteFileBeside(path, bytes);
  }
  // The returned output file is the wrapped one's own, so its writes bypass this class unless a
  // derived class wraps it too.
  std::unique_ptr<OutputFile> CreateOutput(std::string_view path) override { return disk_.CreateOutput(path); }
  std::optional<std::uint64_t> FreeSpace(std::string_view path) const override { return disk_.FreeSpace(path); }
  // The lock comes from the wrapped file system, with the same time-out.
  std::unique_ptr<FileLock> LockFile(std::string_view path, std::chrono::milliseconds timeout) override {
    return disk_.LockFile(path, timeout);
  }
  bool AppendFile(std::string_view path, std::string_view bytes) override { return disk_.AppendFile(path, bytes); }
  AppendResult AppendIfNotLarger(std::string_view path, std::string_view bytes, std::uint64_t size_limit) override {
    return disk_.AppendIfNotLarger(path, bytes, size_limit);
  }
  bool CreateDirectories(std::string_view path) override { return disk_.CreateDirectories(path); }
  bool RemoveFile(std::string_view path) override { return disk_.RemoveFile(path); }
  bool RenameFile(std::string_view from, std::string_view to) override { return disk_.RenameFile(from, to); }
  // Copy forwards as one call, so a derived class that overrides WriteFile does not see copies
  // unless it also overrides Copy.
  bool Copy(std::string_view from, std::string_view to) override { return disk_.Copy(from, to); }
  std::vector<DirEntry> ListDirectory(std::string_view folder, std::string_view mask) const override {
    return disk_.ListDirectory(folder, mask);
  }
  std::string FullPath(std::string_view path) const override { return disk_.FullPath(path); }
  // Reports the wrapped file system's last failure; a derived class that fails a call on its own,
  // without calling disk_, leaves this describing an earlier call.
  FailureKind LastFailureKind() const override { return disk_.LastFailureKind(); }
  bool ClearReadOnly(std::string_view path) override { return disk_.ClearReadOnly(path); }

 protected:
  // Protected so derived doubles can call the real file system directly from their overrides
  // without going through their own overridden members again.
  FileSystem& disk_;
};

}  // namespace morvalen::platform::testing
