/*
 * Gives the log benchmark a POSIX file system rooted in a fresh temporary folder and a POSIX
 * clock, and maps Windows-style paths to host paths through that file system's HostPath.
 */
#include <filesystem>

#include "bench_files.h"
#include "platform/posix/posix_clock.h"
#include "platform/posix/posix_file_system.h"

namespace {

class PosixBenchFiles final : public BenchFiles {
 public:
  PosixBenchFiles() : root_(std::filesystem::temp_directory_path() / "morvalen-log-bench"), files_(root_) {
    // Clearing first drops whatever an earlier run left; the destructor removes the folder again.
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
  }
  ~PosixBenchFiles() override { std::filesystem::remove_all(root_); }
  morvalen::platform::FileSystem& files() override { return files_; }
  morvalen::platform::Clock& clock() override { return clock_; }
  std::string RuntimePath(const std::string& windows_path) override { return files_.HostPath(windows_path).string(); }

 private:
  // Declared before files_, so it is built first and can be used to root files_.
  std::filesystem::path root_;
  morvalen::platform::PosixFileSystem files_;
  morvalen::platform::PosixClock clock_;
};

}  // namespace

std::unique_ptr<BenchFiles> MakeBenchFiles() { return std::make_unique<PosixBenchFiles>(); }
