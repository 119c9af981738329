#pragma once
// A file system with only so many bytes of free space left: a write that does
// not fit writes what fits and then fails, as a full disk does (a truncated
// file stays truncated, a copy stays cut). Everything else goes to the file
// system it wraps. WriteFileBeside fails without a trace, which is what the
// real adapters promise (checked on a real full disk in their own tests).
#include <algorithm>

#include "platform/testing/forwarding_files.h"

namespace morvalen::platform::testing {

class FullDiskFiles final : public ForwardingFiles {
 public:
  FullDiskFiles(FileSystem& disk, std::uint64_t free_bytes) : ForwardingFiles(disk), free_(free_bytes) {}

  bool WriteFile(std::string_view path, std::string_view bytes) override {
    std::string_view part = Fit(bytes);
    return disk_.WriteFile(path, part) && part.size() == bytes.size();
  }
  std::optional<std::string> WriteFileBeside(std::string_view path, std::string_view bytes) override {
    if (bytes.size() > free_) return std::nullopt;
    free_ -= bytes.size();
    return disk_.WriteFileBeside(path, bytes);
  }
  bool AppendFile(std::string_view path, std::string_view bytes) override {
    std::string_view part = Fit(bytes);
    return disk_.AppendFile(path, part) && part.size() == bytes.size();
  }
  AppendResult AppendIfNotLarger(std::string_view path, std::string_view bytes, std::uint64_t size_limit) override {
    if (disk_.FileSize(path).value_or(0) > size_limit) return AppendResult::kTooLarge;
    return AppendFile(path, bytes) ? AppendResult::kAppended : AppendResult::kFailed;
  }
  std::unique_ptr<OutputFile> CreateOutput(std::string_view path) override {
    class Output final : public OutputFile {
     public:
      Output(FullDiskFiles& disk, std::unique_ptr<OutputFile> file) : disk_(disk), file_(std::move(file)) {}
      bool Write(std::string_view bytes) override {
        std::string_view part = disk_.Fit(bytes);
        return file_->Write(part) && part.size() == bytes.size();
      }

     private:
      FullDiskFiles& disk_;
      std::unique_ptr<OutputFile> file_;
    };
    std::unique_ptr<OutputFile> file = disk_.CreateOutput(path);
    return file ? std::make_unique<Output>(*this, std::move(file)) : nullptr;
  }
  std::optional<std::uint64_t> FreeSpace(std::string_view) const override { return free_; }
  bool Copy(std::string_view from, std::string_view to) override {
    auto bytes = disk_.ReadFile(from);
    return bytes && WriteFile(to, *bytes);
  }

 private:
  // The part of `bytes` that still fits; takes it from the free space.
  std::string_view Fit(std::string_view bytes) {
    std::string_view part = bytes.substr(0, static_cast<size_t>(std::min<std::uint64_t>(bytes.size(), free_)));
    free_ -= part.size();
    return part;
  }

  std::uint64_t free_;
};

}  // namespace morvalen::platform::testing
