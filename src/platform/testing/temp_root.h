#pragma once
// A fresh folder per test, mapped as C:\ by a PosixFileSystem, removed afterwards.
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>

#include "platform/posix/posix_file_system.h"

namespace morvalen::platform::testing {

class TempRoot {
 public:
  TempRoot() {
    static std::atomic<int> counter{0};
    path_ = std::filesystem::temp_directory_path() /
            ("morvalen-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TempRoot() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempRoot(const TempRoot&) = delete;
  TempRoot& operator=(const TempRoot&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// A temporary C:\ with its file system.
struct TempDrive {
  TempRoot root;
  PosixFileSystem files{root.path()};
};

}  // namespace morvalen::platform::testing
