#pragma once
// What the concurrent-writers test needs of the OS: a scratch folder with a
// file system on it, and child programs started side by side.
#include <memory>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace morvalen::concurrency {

// A fresh folder, removed afterwards, and the file system the writers use on
// it. `folder` is its Windows path with a trailing backslash; `root` is what
// a child passes to OpenFiles to reach the same files.
class ScratchDrive {
 public:
  virtual ~ScratchDrive() = default;
  virtual platform::FileSystem& files() = 0;
  virtual const std::string& folder() const = 0;
  virtual const std::string& root() const = 0;
};
std::unique_ptr<ScratchDrive> MakeScratchDrive();

// The file system a child opens with the parent's `root`.
std::unique_ptr<platform::FileSystem> OpenFiles(const std::string& root);

// The path of a program built beside the running one ("ini_key_writer").
std::string ProgramBeside(const std::string& name);

// Starts every command line at once and waits for all; their exit codes, or
// -1 for a child that could not be started or did not end within a minute.
std::vector<int> RunSideBySide(const std::string& program, const std::vector<std::vector<std::string>>& args);

}  // namespace morvalen::concurrency
