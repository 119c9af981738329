#pragma once
// Applies nothing: keeps what the receive loop handed over, for tests. Called
// on the receive thread; read it after the run.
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

class RecordingApply final : public ApplyPort {
 public:
  std::vector<AppliedFile> files;
  std::vector<AppliedIni> inis;
  std::set<std::string> refused_ini_paths;   // ReadIniProcess answers 0 for these
  std::set<std::string> refused_file_paths;  // ReadFileProcess answers 0 for these
  bool keep_content = true;

  int ReadFileProcess(std::string_view ProcType, const protocol::MemoryStream* ReadStream, std::string_view FilePath,
                      std::int64_t FileSize, std::int64_t FileSizeALL, bool OCXReg) override {
    std::lock_guard lock(mutex_);
    files.push_back({std::string(ProcType), std::string(FilePath),
                     ReadStream && keep_content ? ReadStream->data : std::string(), FileSize, FileSizeALL, OCXReg,
                     ReadStream != nullptr});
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
class NoRunningPrograms final : public RunningPrograms {
 public:
  std::vector<int> ended;
  void EndProgram(int program_code) override { ended.push_back(program_code); }
};

}  // namespace morvalen::client::testing
