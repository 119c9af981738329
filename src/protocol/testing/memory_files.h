/*
 * An in-memory platform::FileSystem for tests: each file is an entry of a map keyed by its path
 * with ASCII lower case raised to upper, other bytes kept. Writes, appends, renames and removals
 * edit the map; directories, times, copies and listings are not kept, so those calls report
 * nothing or fail.
 */
#pragma once
// Files held in a map by their Windows path (compared without regard to
// ASCII case), enough for code that checks presence and reads INI files.
#include <algorithm>
#include <map>

#include "platform/file_system.h"

namespace morvalen::protocol::testing {

class MemoryFiles final : public platform::FileSystem {
 public:
  // Put replaces any earlier content under the same key.
  void Put(std::string_view path, std::string_view bytes) { files_[Key(path)] = std::string(bytes); }

  bool FileExists(std::string_view path) const override { return files_.count(Key(path)) != 0; }
  // Directories are never stored, so this is false even for the parent of a stored file, and
  // CreateDirectories stores nothing.
  bool DirectoryExists(std::string_view) const override { return false; }
  std::optional<std::uint64_t> FileSize(std::string_view path) const override {
    auto it = files_.find(Key(path));
    return it == files_.end() ? std::nullopt : std::optional<std::uint64_t>(it->second.size());
  }
  std::optional<platform::FileTime> LastWriteTime(std::string_view) const override { return std::nullopt; }
  bool SetLastWriteTime(std::string_view, platform::FileTime) override { return false; }
  std::optional<std::string> ReadFile(std::string_view path) const override {
    auto it = files_.find(Key(path));
    return it == files_.end() ? std::nullopt : std::optional<std::string>(it->second);
  }
  std::optional<std::string> ReadFileRange(std::string_view path, std::uint64_t offset,
                                           std::size_t length) const override {
    auto it = files_.find(Key(path));
    if (it == files_.end()) return std::nullopt;
    // An offset at or past the end gives an empty string, not nullopt; substr caps the length, so
    // a 10-byte file read at 8 for 5 gives 2 bytes.
    return offset < it->second.size() ? it->second.substr(static_cast<std::size_t>(offset), length) : std::string();
  }
  std::optional<std::string> WriteFileBeside(std::string_view path, std::string_view bytes) override {
    // Names count up from 1 per instance, "a.ini.1.tmp" then "a.ini.2.tmp", so repeated writes
    // never collide.
    std::string temp = std::string(path) + "." + std::to_string(++temp_count_) + ".tmp";
    Put(temp, bytes);
    return temp;
  }
  // Nothing outside this process can reach these files.
  std::unique_ptr<platform::FileLock> LockFile(std::string_view, std::chrono::milliseconds) override {
    // The timeout is ignored and a default-constructed lock returned at once.
    return std::make_unique<platform::FileLock>();
  }
  bool WriteFile(std::string_view path, std::string_view bytes) override {
    Put(path, bytes);
    return true;
  }
  std::unique_ptr<platform::OutputFile> CreateOutput(std::string_view path) override {
    class Output final : public platform::OutputFile {
     public:
      explicit Output(std::string& file) : file_(file) {}
      bool Write(std::string_view bytes) override {
        file_ += bytes;
        return true;
      }

     private:
      // Output refers to the map entry's string, so it must not be used after that file is removed
      // or renamed.
      std::string& file_;
    };
    std::string& file = files_[Key(path)];
    // Creating an output empties any existing file of that path.
    file.clear();
    return std::make_unique<Output>(file);
  }
  // No drive to tell.
  std::optional<std::uint64_t> FreeSpace(std::string_view) const override { return std::nullopt; }
  bool AppendFile(std::string_view path, std::string_view bytes) override {
    // A missing file is created with the bytes as its content.
    files_[Key(path)] += std::string(bytes);
    return true;
  }
  AppendResult AppendIfNotLarger(std::string_view path, std::string_view bytes, std::uint64_t size_limit) override {
    std::string& file = files_[Key(path)];
    // The limit is checked on the size before the append: with a limit of 100, a 100-byte file
    // still takes the bytes and a 101-byte one gets kTooLarge.
    if (file.size() > size_limit) return AppendResult::kTooLarge;
    file += bytes;
    return AppendResult::kAppended;
  }
  bool CreateDirectories(std::string_view) override { return true; }
  bool RemoveFile(std::string_view path) override { return files_.erase(Key(path)) != 0; }
  bool RenameFile(std::string_view from, std::string_view to) override {
    auto it = files_.find(Key(from));
    if (it == files_.end()) return false;
    // The bytes are moved out before erase destroys the entry; renaming onto an existing path
    // replaces that file.
    std::string bytes = std::move(it->second);
    files_.erase(it);
    files_[Key(to)] = std::move(bytes);
    return true;
  }
  bool Copy(std::string_view, std::string_view) override { return false; }
  std::vector<platform::DirEntry> ListDirectory(std::string_view, std::string_view) const override { return {}; }
  // Paths are returned unchanged, never made absolute.
  std::string FullPath(std::string_view path) const override { return std::string(path); }

 private:
  static std::string Key(std::string_view path) {
    std::string key(path);
    std::transform(key.begin(), key.end(), key.begin(),
                   [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; });
    return key;
  }
  std::map<std::string, std::string> files_;
  int temp_count_ = 0;
};

}  // namespace morvalen::protocol::testing
