#pragma once
// The file system the benchmark writes through, and the path of a Windows
// path as the C runtime's fopen takes it on this build.
#include <memory>
#include <string>

#include "platform/clock.h"
#include "platform/file_system.h"

struct BenchFiles {
  virtual ~BenchFiles() = default;
  virtual morvalen::platform::FileSystem& files() = 0;
  virtual morvalen::platform::Clock& clock() = 0;
  virtual std::string RuntimePath(const std::string& windows_path) = 0;
};

std::unique_ptr<BenchFiles> MakeBenchFiles();
