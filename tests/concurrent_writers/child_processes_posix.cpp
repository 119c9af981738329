#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "child_processes.h"
#include "platform/posix/posix_file_system.h"

// Passed to posix_spawn so each child inherits this process's environment.
extern char** environ;

namespace morvalen::concurrency {
namespace fs = std::filesystem;
namespace {

// C:\ of the writers is a fresh host folder; the settings live in C:\Scratch\.
class PosixScratchDrive final : public ScratchDrive {
 public:
  PosixScratchDrive() {
    // Combined with the process id, the counter gives each drive made in one process its own
    // folder.
    static int counter = 0;
    root_ = (fs::temp_directory_path() /
             ("morvalen-writers-" + std::to_string(::getpid()) + "-" + std::to_string(counter++)))
                .string();
    fs::remove_all(root_);
    fs::create_directories(fs::path(root_) / "Scratch");
    files_ = std::make_unique<platform::PosixFileSystem>(root_);
  }
  ~PosixScratchDrive() override {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  platform::FileSystem& files() override { return *files_; }
  const std::string& folder() const override { return folder_; }
  const std::string& root() const override { return root_; }

 private:
  std::string root_;
  std::string folder_ = "C:\\Scratch\\";
  std::unique_ptr<platform::PosixFileSystem> files_;
};

}  // namespace

std::unique_ptr<ScratchDrive> MakeScratchDrive() { return std::make_unique<PosixScratchDrive>(); }

std::unique_ptr<platform::FileSystem> OpenFiles(const std::string& root) {
  return std::make_unique<platform::PosixFileSystem>(root);
}

std::string ProgramBeside(const std::string& name) {
  return (fs::read_symlink("/proc/self/exe").parent_path() / name).string();
}

std::vector<int> RunSideBySide(const std::string& program, const std::vector<std::vector<std::string>>& args) {
  std::vector<pid_t> children;
  for (const auto& words : args) {
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    // posix_spawn reports failure through its return value. A failed start is stored as pid -1,
    // which skips the wait loop and records -1.
    if (::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) pid = -1;
    children.push_back(pid);
  }
  std::vector<int> codes;
  // Every child shares one deadline, so a child waited on later gets only the time that is left.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  for (pid_t pid : children) {
    int status = 0, code = -1;
    while (pid > 0) {
      pid_t done = ::waitpid(pid, &status, WNOHANG);
      if (done == pid) {
        // A child ended by a signal reports -1.
        code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        break;
      }
      if (done < 0) break;
      // Past the deadline the child is killed and then reaped, so it does not linger as a zombie;
      // its code stays -1.
      if (std::chrono::steady_clock::now() > deadline) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    codes.push_back(code);
  }
  return codes;
}

}  // namespace morvalen::concurrency
