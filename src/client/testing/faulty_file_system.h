#pragma once
// A file system that passes everything to another one, except the faults a
// test arms: a rename or delete of a path that is "held by another process"
// a number of times, one that fails for good, a disk that fills up after
// a number of bytes, and a process killed after a number of changes.
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "platform/testing/forwarding_files.h"

namespace morvalen::client::testing {

class FaultyFileSystem final : public platform::testing::ForwardingFiles {
 public:
  explicit FaultyFileSystem(platform::FileSystem& inner) : ForwardingFiles(inner) {}

  // The next `times` renames from (or deletes of) path fail as held; -1: always.
  void HoldFor(std::string path, int times) { held_[std::move(path)] = times; }
  // Renames from path fail with an error that is not a lock.
  void Break(std::string path) { broken_[std::move(path)] = true; }
  // Deletes of path fail as access denied until its read-only attribute is cleared.
  void MarkReadOnly(std::string path) { read_only_.insert(std::move(path)); }
  // Writes stop after this many more bytes: the file keeps what fitted.
  // FreeSpace still tells the disk's own figure, as when another program
  // fills the disk while a file is written.
  void FillDiskAfter(std::uint64_t bytes) { space_ = bytes; }
  // FreeSpace tells this figure (writes are not limited by it).
  void ReportFreeSpace(std::uint64_t bytes) { reported_free_ = bytes; }
  // The process is killed after this many more changes to the disk (files
  // written, created, renamed or deleted, folders made): every later change
  // is lost, as if nothing ran after the kill.
  void KillAfter(int changes) {
    changes_left_ = changes;
    killed_ = false;
  }
  bool killed() const { return killed_; }
  int busy_failures = 0;

  std::optional<std::string> WriteFileBeside(std::string_view path, std::string_view bytes) override {
    if (Dead()) return std::nullopt;
    return disk_.WriteFileBeside(path, bytes);
  }
  bool CreateDirectories(std::string_view path) override { return !Dead() && disk_.CreateDirectories(path); }
  bool WriteFile(std::string_view path, std::string_view bytes) override {
    if (Dead()) return false;
    if (space_ && bytes.size() > *space_) {
      disk_.WriteFile(path, bytes.substr(0, *space_));
      space_ = 0;
      return Fail(FailureKind::kOther);
    }
    if (space_) *space_ -= bytes.size();
    return disk_.WriteFile(path, bytes);
  }
  std::unique_ptr<platform::OutputFile> CreateOutput(std::string_view path) override {
    class Output final : public platform::OutputFile {
     public:
      Output(FaultyFileSystem& disk, std::unique_ptr<platform::OutputFile> file) : disk_(disk), file_(std::move(file)) {}
      bool Write(std::string_view bytes) override {
        std::optional<std::uint64_t>& space = disk_.space_;
        if (space && bytes.size() > *space) {
          file_->Write(bytes.substr(0, static_cast<std::size_t>(*space)));
          space = 0;
          return false;
        }
        if (space) *space -= bytes.size();
        return file_->Write(bytes);
      }

     private:
      FaultyFileSystem& disk_;
      std::unique_ptr<platform::OutputFile> file_;
    };
    if (Dead()) return nullptr;
    std::unique_ptr<platform::OutputFile> file = disk_.CreateOutput(path);
    return file ? std::make_unique<Output>(*this, std::move(file)) : nullptr;
  }
  std::optional<std::uint64_t> FreeSpace(std::string_view path) const override {
    return reported_free_ ? reported_free_ : disk_.FreeSpace(path);
  }
  bool RemoveFile(std::string_view path) override {
    if (Dead()) return false;
    if (Faulted(path, false)) return false;
    if (read_only_.count(std::string(path))) return Fail(FailureKind::kBusy);
    return disk_.RemoveFile(path) || Fail(FailureKind::kOther);
  }
  bool RenameFile(std::string_view from, std::string_view to) override {
    if (Dead()) return false;
    if (Faulted(from, true)) return false;
    return disk_.RenameFile(from, to) || Fail(FailureKind::kOther);
  }
  FailureKind LastFailureKind() const override { return last_; }
  bool ClearReadOnly(std::string_view path) override { return read_only_.erase(std::string(path)) > 0; }

 private:
  // One more change to the disk: false while the process lives.
  bool Dead() {
    if (changes_left_ && (*changes_left_)-- <= 0) killed_ = true;
    return killed_ && !Fail(FailureKind::kOther);
  }
  bool Fail(FailureKind kind) {
    last_ = kind;
    return false;
  }
  bool Faulted(std::string_view path, bool renaming) {
    auto held = held_.find(std::string(path));
    if (held != held_.end() && held->second != 0) {
      if (held->second > 0) --held->second;
      ++busy_failures;
      return !Fail(FailureKind::kBusy);
    }
    if (renaming && broken_.count(std::string(path))) return !Fail(FailureKind::kOther);
    return false;
  }

  std::map<std::string, int> held_;
  std::map<std::string, bool> broken_;
  std::set<std::string> read_only_;
  std::optional<std::uint64_t> space_;
  std::optional<std::uint64_t> reported_free_;
  FailureKind last_ = FailureKind::kOther;
  std::optional<int> changes_left_;
  bool killed_ = false;
};

}  // namespace morvalen::client::testing
