#pragma once
// Applies nothing: keeps what the receive loop handed over, for tests. Called
// on the receive thread; read it after the run.
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "client/apply_port.h"
#include "client/update_client.h"

namespace morvalen::client::testing {

struct AppliedFile {
  std::string proc_type, path, content;
  std::int64_t size = 0, total = 0;
  bool ocx = false, has_stream = false;
};
struct AppliedIni {
  std::string path, group, field, value;
};

// Content kept in memory (or only counted).
class MemoryIncomingFile final : public IncomingFile {
 public:
  explicit MemoryIncomingFile(bool keep) : keep_(keep) {}
  void Write(std::string_view bytes) override {
    size_ += bytes.size();
    if (keep_) content += bytes;
  }
  std::uint64_t Size() const override { return size_; }
  std::string content;

 private:
  bool keep_;
  std::uint64_t size_ = 0;
};

class RecordingApply final : public ApplyPort {
 public:
  std::vector<AppliedFile> files;
  std::vector<AppliedIni> inis;
  std::set<std::string> refused_ini_paths;   // ReadIniProcess answers 0 for these
  std::set<std::string> refused_file_paths;  // ReadFileProcess answers 0 for these
  bool keep_content = true;

  std::unique_ptr<IncomingFile> CreateNewFile(std::string_view, std::string_view, std::int64_t) override {
    return std::make_unique<MemoryIncomingFile>(keep_content);
  }
  int ReadFileProcess(std::string_view ProcType, IncomingFile* ReadStream, std::string_view FilePath,
                      std::int64_t FileSize, std::int64_t FileSizeALL, bool OCXReg) override {
    std::lock_guard lock(mutex_);
    const auto* received = dynamic_cast<const MemoryIncomingFile*>(ReadStream);
    files.push_back({std::string(ProcType), std::string(FilePath), received ? received->content : std::string(),
                     FileSize, FileSizeALL, OCXReg, ReadStream != nullptr});
    return refused_file_paths.count(std::string(FilePath)) ? 0 : 1;
  }
  int ReadIniProcess(std::string_view FilePath, std::string_view FieldGroup, std::string_view FieldName,
                     std::string_view FieldValue) override {
    std::lock_guard lock(mutex_);
    inis.push_back({std::string(FilePath), std::string(FieldGroup), std::string(FieldName), std::string(FieldValue)});
    return refused_ini_paths.count(std::string(FilePath)) ? 0 : 1;
  }

 private:
  std::mutex mutex_;
};

// Programs are never running in tests.
// ReadFileProcess with content held in memory: received through the port's
// own new file, as the receive loop hands it over.
inline int ApplyContent(ApplyPort& apply, std::string_view ProcType, std::string_view content,
                        std::string_view FilePath, std::int64_t FileSize, std::int64_t FileSizeALL, bool OCXReg) {
  std::unique_ptr<IncomingFile> file = apply.CreateNewFile(ProcType, FilePath, FileSize);
  file->Write(content);
  return apply.ReadFileProcess(ProcType, file.get(), FilePath, FileSize, FileSizeALL, OCXReg);
}

class NoRunningPrograms final : public RunningPrograms {
 public:
  std::vector<int> ended;
  bool EndProgram(int program_code) override {
    ended.push_back(program_code);
    return true;
  }
};

}  // namespace morvalen::client::testing
