/*
 * Implements the same helpers on Windows. The drive is a real folder under the temp path, and
 * writers get its full path, so root is only the placeholder "-" and OpenFiles ignores it.
 * RunSideBySide starts every child with CreateProcessW before waiting on any, then waits on each
 * in order against a shared 60-second deadline. A child that has not ended by then is terminated
 * and reported as -1.
 */
#include <windows.h>

#include <cstdio>
#include <filesystem>

#include "child_processes.h"
#include "platform/shell_start.h"
#include "platform/win32/module_path.h"
#include "platform/win32/unique_resource.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/win32_file_system.h"

namespace morvalen::concurrency {
namespace {

using platform::win32::AnsiToWide;
using platform::win32::WideToAnsi;

// A fresh folder below the Windows temp folder; the writers use its full path.
class Win32ScratchDrive final : public ScratchDrive {
 public:
  Win32ScratchDrive() {
    wchar_t base[MAX_PATH];
    ::GetTempPathW(MAX_PATH, base);
    static int counter = 0;
    // The folder keeps its trailing backslash, so callers can append file names directly.
    folder_ = WideToAnsi(base) + "morvalen-writers-" + std::to_string(::GetCurrentProcessId()) + "-" +
              std::to_string(counter++) + "\\";
    files_.CreateDirectories(folder_);
  }
  ~Win32ScratchDrive() override {
    std::error_code ec;
    // Errors are collected in ec and ignored, so a folder that cannot be removed does not throw
    // from the destructor.
    std::filesystem::remove_all(std::filesystem::path(AnsiToWide(folder_)), ec);
  }
  platform::FileSystem& files() override { return files_; }
  const std::string& folder() const override { return folder_; }
  const std::string& root() const override { return root_; }

 private:
  platform::Win32FileSystem files_;
  std::string folder_;
  std::string root_ = "-";
};

}  // namespace

std::unique_ptr<ScratchDrive> MakeScratchDrive() { return std::make_unique<Win32ScratchDrive>(); }

std::unique_ptr<platform::FileSystem> OpenFiles(const std::string&) {
  return std::make_unique<platform::Win32FileSystem>();
}

std::string ProgramBeside(const std::string& name) { return platform::win32::BesideProgram(name + ".exe"); }

std::vector<int> RunSideBySide(const std::string& program, const std::vector<std::vector<std::string>>& args) {
  std::vector<platform::win32::UniqueKernelHandle> children;
  for (const auto& words : args) {
    std::vector<std::string> all{program};
    all.insert(all.end(), words.begin(), words.end());
    // QuoteArguments joins the program and its words into one command line. CreateProcessW may
    // write into that buffer, so a writable wide string is passed.
    std::wstring command = AnsiToWide(platform::QuoteArguments(all));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) {
      ::CloseHandle(info.hThread);
      children.emplace_back(info.hProcess);
    } else {
      std::fprintf(stderr, "child %zu not started: error %lu\n", children.size(), ::GetLastError());
      // An empty handle keeps child positions aligned with args, and that child's code stays -1.
      children.emplace_back();
    }
  }
  std::vector<int> codes;
  const ULONGLONG deadline = ::GetTickCount64() + 60000;
  for (auto& child : children) {
    int code = -1;
    if (child) {
      ULONGLONG now = ::GetTickCount64();
      // The wait is the time left before the shared deadline. Once the deadline has passed it is
      // 0, which only checks whether the child has already ended.
      DWORD wait = now < deadline ? static_cast<DWORD>(deadline - now) : 0;
      DWORD exit_code = 0;
      const DWORD waited = ::WaitForSingleObject(child.get(), wait);
      if (waited == WAIT_OBJECT_0 && ::GetExitCodeProcess(child.get(), &exit_code)) {
        code = static_cast<int>(exit_code);
      } else {
        std::fprintf(stderr, "child %zu not ended: wait %lu, error %lu\n", codes.size(), waited, ::GetLastError());
        ::TerminateProcess(child.get(), 1);
      }
    }
    codes.push_back(code);
  }
  return codes;
}

}  // namespace morvalen::concurrency
