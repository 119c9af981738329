/*
 * On Windows the benchmark uses the native file system and clock directly; a Windows path is
 * already what fopen takes, so RuntimePath returns it unchanged.
 */
#include "bench_files.h"
#include "platform/win32/win32_clock.h"
#include "platform/win32/win32_file_system.h"

namespace {

class Win32BenchFiles final : public BenchFiles {
 public:
  morvalen::platform::FileSystem& files() override { return files_; }
  morvalen::platform::Clock& clock() override { return clock_; }
  std::string RuntimePath(const std::string& windows_path) override { return windows_path; }

 private:
  morvalen::platform::Win32FileSystem files_;
  morvalen::platform::Win32Clock clock_;
};

}  // namespace

std::unique_ptr<BenchFiles> MakeBenchFiles() { return std::make_unique<Win32BenchFiles>(); }
