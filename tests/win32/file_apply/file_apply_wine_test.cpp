// Received files put in place on real Windows files: held by another
// process for a moment or for good, a running program, a read-only file;
// and controls registered through the real services. In every case the
// installed file ends with its old or its new content, and the log says
// what happened.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "client/file_apply.h"
#include "client/testing/recording_apply.h"
#include "platform/win32/module_path.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/win32_platform.h"
#include "../foundation/temp_folder.h"

namespace morvalen {
namespace {

using namespace std::chrono_literals;
using platform::win32::AnsiToWide;
using platform::win32::BesideProgram;

struct Lines final : protocol::LogPort {
  std::vector<std::string> lines;
  void LogFileWrite(std::int64_t, std::string_view type, std::string_view, std::string_view msg,
                    protocol::LogResult) override {
    lines.push_back(std::string(type) + " " + std::string(msg));
  }
  void LogWriteDisplay(std::int64_t, std::string_view type, std::string_view, protocol::LogResult,
                       std::string_view msg, bool) override {
    lines.push_back(std::string(type) + " " + std::string(msg));
  }
  bool Has(std::string_view part) const {
    for (const std::string& l : lines)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }
  std::string All() const {
    std::string all;
    for (const std::string& l : lines) all += l + "\n";
    return all;
  }
};

// A process started for the test, ended with it.
class Helper {
 public:
  explicit Helper(const std::string& program, const std::string& arguments) {
    std::wstring command = L"\"" + AnsiToWide(program) + L"\" " + AnsiToWide(arguments);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    started_ = ::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                                &info_) != 0;
  }
  ~Helper() {
    if (!started_) return;
    if (::WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT) ::TerminateProcess(info_.hProcess, 9);
    ::WaitForSingleObject(info_.hProcess, 5000);
    ::CloseHandle(info_.hThread);
    ::CloseHandle(info_.hProcess);
  }
  bool started() const { return started_; }
  void Wait() { ::WaitForSingleObject(info_.hProcess, 10000); }

 private:
  PROCESS_INFORMATION info_{};
  bool started_ = false;
};

bool WaitFor(const std::function<bool()>& done) {
  for (int i = 0; i < 200; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(25ms);
  }
  return false;
}

class FileApplyWineTest : public ::testing::Test {
 protected:
  FileApplyWineTest() {
    run.config.UpdateDefaultInfo.PROGRAM_CODE = "06";
    run.config.CurProgramCode = 6;
    writer.LogWriteFlag = 0;
  }
  int Write(const std::string& path, const std::string& content, bool ocx = true) {
    return client::testing::ApplyContent(apply, "Update", content, path, static_cast<std::int64_t>(content.size()), 0,
                                         ocx);
  }
  std::string Read(const std::string& path) { return os.files.ReadFile(path).value_or("<missing>"); }
  // Holds path without sharing for the given time; returns once the hold has begun.
  std::unique_ptr<Helper> Hold(const std::string& path, int ms) {
    auto helper = std::make_unique<Helper>(BesideProgram("file_holder.exe"), "\"" + path + "\" " + std::to_string(ms));
    EXPECT_TRUE(helper->started());
    EXPECT_TRUE(WaitFor([&] { return os.files.FileExists(path + ".held"); }));
    os.files.RemoveFile(path + ".held");
    return helper;
  }

  testing::TempFolder folder;
  platform::Win32Platform os;
  common::LogWriter writer{os.files, os.clock};
  common::SystemUtilities utilities{os.Get(), writer};
  common::IniAccess ini{os.files, writer};
  protocol::UpdateRun run;
  Lines log;
  client::FileApply apply{{os.files, os.shell, os.clock, utilities, ini, run, 0, {}, folder.path() + "replacing"}, log};
};

TEST_F(FileApplyWineTest, FileHeldForASecondIsReplacedAfterRetries) {
  const std::string path = folder.path() + "vardo2.exe";
  os.files.WriteFile(path, "old content");
  auto holder = Hold(path, 1000);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(Write(path, "new content"), 1) << log.All();
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(Read(path), "new content");
  EXPECT_TRUE(log.Has("File In Use, Retry")) << log.All();
  EXPECT_TRUE(log.Has("Done")) << log.All();
  EXPECT_LT(took, 2500ms);
  EXPECT_FALSE(os.files.FileExists(folder.path() + "vardo2_BackUpFile.exe"));
  EXPECT_FALSE(os.files.FileExists(folder.path() + "vardo2_NewFile.exe"));
}

TEST_F(FileApplyWineTest, FileHeldForGoodKeepsItsOldContent) {
  const std::string path = folder.path() + "Pad.dll";
  os.files.WriteFile(path, "old content");
  auto holder = Hold(path, 10000);
  EXPECT_EQ(Write(path, "new content"), 0);
  holder.reset();
  EXPECT_EQ(Read(path), "old content");
  EXPECT_TRUE(log.Has("Given Up")) << log.All();
  EXPECT_TRUE(log.Has("E1 Exception Error - EFCreateError, Rename Error, Installed File Kept")) << log.All();
  EXPECT_FALSE(os.files.FileExists(folder.path() + "Pad_NewFile.dll"));
}

// A running program cannot be overwritten, but it can be renamed: the new
// file takes its name and the old one stays as the backup until the
// program has ended; the next write of the file removes it.
TEST_F(FileApplyWineTest, RunningProgramIsReplacedByRenaming) {
  const std::string path = folder.path() + "running.exe";
  ASSERT_TRUE(os.files.Copy(BesideProgram("file_holder.exe"), path));
  const std::string old_content = Read(path);
  {
    Helper running(path, "- 6000");
    ASSERT_TRUE(running.started());
    std::this_thread::sleep_for(300ms);
    EXPECT_FALSE(os.files.WriteFile(path, "overwrite")) << "a running program is not overwritten in place";
    EXPECT_EQ(Read(path), old_content);
    EXPECT_EQ(Write(path, "new program"), 1) << log.All();
    EXPECT_EQ(Read(path), "new program");
  }
  log.lines.clear();
  EXPECT_EQ(Write(path, "newer program"), 1) << log.All();
  EXPECT_EQ(Read(path), "newer program");
  EXPECT_FALSE(os.files.FileExists(folder.path() + "running_BackUpFile.exe"));
}

TEST_F(FileApplyWineTest, ReadOnlyFileIsReplaced) {
  const std::string path = folder.path() + "setting.dat";
  os.files.WriteFile(path, "old content");
  ASSERT_TRUE(::SetFileAttributesW(AnsiToWide(path).c_str(), FILE_ATTRIBUTE_READONLY));
  ASSERT_TRUE(::GetFileAttributesW(AnsiToWide(path).c_str()) & FILE_ATTRIBUTE_READONLY);
  EXPECT_EQ(Write(path, "new content"), 1) << log.All();
  EXPECT_EQ(Read(path), "new content");
  // The backup, read-only like the file it was, is gone without waiting.
  EXPECT_FALSE(os.files.FileExists(folder.path() + "setting_BackUpFile.dat")) << log.All();
  EXPECT_TRUE(log.lines.empty()) << log.All();
  // A deletion order for a read-only file.
  os.files.WriteFile(folder.path() + "old.dll", "old");
  ASSERT_TRUE(::SetFileAttributesW(AnsiToWide(folder.path() + "old.dll").c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(apply.ReadFileProcess("Script", nullptr, "(DEL)" + folder.path() + "old.dll", 0, 0, true), 1);
  EXPECT_FALSE(os.files.FileExists(folder.path() + "old.dll")) << log.All();
}

// Registration through the control's own entry, and through the system's
// registration program when the control has none.
TEST_F(FileApplyWineTest, ControlsAreRegistered) {
  const std::string registers = folder.path() + "Registers.ocx";
  const std::string no_entries = folder.path() + "NoEntries.ocx";
  EXPECT_EQ(Write(registers, Read(std::string(CONTROL_DIR) + "/test_control_registers.dll")), 1);
  EXPECT_EQ(Write(no_entries, Read(std::string(CONTROL_DIR) + "/test_control_no_entries.dll")), 1);
  const protocol::TUpdateResultStatus& r = run.UpdateResultStatus[6];
  EXPECT_EQ(r.UpdateRegOCXCount, 2);
  EXPECT_EQ(r.UpdateRegOCXSuccess, 2) << log.All();
  EXPECT_TRUE(log.Has("L4 Update Process[07] - RegistServer OCX(06), Path = " + registers)) << log.All();
  EXPECT_TRUE(log.Has("L4 Update Process[07] - ShellExecute OCX(06), Path = " + no_entries)) << log.All();
  std::this_thread::sleep_for(1s);  // the registration program may still hold the file
}

}  // namespace
}  // namespace morvalen
