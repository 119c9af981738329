// A whole Tollex run that delivers one file larger than 4 GiB, natively,
// against the update-server simulator: generated content that compresses
// well, so that the wire carries some 30 MB and neither side ever holds the
// file. The run takes place in a process of its own (update_run_process),
// whose memory is measured; the installed file is checked by its SHA-256
// and removed with the run's temporary drive.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <thread>

#include "generated_content.h"
#include "sha256.h"
#include "simulator_thread.h"

extern char** environ;

namespace morvalen {
namespace {

using Clock = std::chrono::steady_clock;

// 4 GiB and some: beyond every 32-bit count, and not a whole number of blocks.
constexpr std::uint64_t kFileSize = (std::uint64_t{4} << 30) + 1234567;
// What a run may hold above the process's size before it: the receive
// loop's buffers, never the file.
constexpr long kMemoryBoundKb = 32 * 1024;
constexpr char kInstalled[] = "C:\\Morvalen\\Data\\large.bin";

struct ChildRun {
  int status = -1;
  std::string output;
};

// Runs update_run_process against the port while `meanwhile` works; killed
// when it takes longer than `limit`.
ChildRun RunClientProcess(int port, std::chrono::minutes limit, const std::function<void()>& meanwhile) {
  int out[2];
  EXPECT_EQ(::pipe(out), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  const std::string port_text = std::to_string(port);
  const char* argv[] = {UPDATE_RUN_PROCESS, port_text.c_str(), kInstalled, nullptr};
  pid_t child = -1;
  EXPECT_EQ(::posix_spawn(&child, UPDATE_RUN_PROCESS, &actions, nullptr, const_cast<char**>(argv), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);

  ChildRun run;
  std::thread reader([&] {
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(out[0], buffer, sizeof buffer)) > 0) run.output.append(buffer, static_cast<std::size_t>(n));
  });
  meanwhile();
  const Clock::time_point deadline = Clock::now() + limit;
  while (::waitpid(child, &run.status, WNOHANG) == 0) {
    if (Clock::now() > deadline) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &run.status, 0);
      ADD_FAILURE() << "the run did not end within " << limit.count() << " minutes";
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  reader.join();
  ::close(out[0]);
  return run;
}

// "name=value" words of the output.
std::map<std::string, std::string> Figures(const std::string& output) {
  std::map<std::string, std::string> figures;
  std::istringstream words(output);
  std::string word;
  while (words >> word) {
    const std::size_t equals = word.find('=');
    if (equals != std::string::npos) figures[word.substr(0, equals)] = word.substr(equals + 1);
  }
  return figures;
}

TEST(LargeDownloadTest, FileBeyond4GiBIsInstalledWholeInBoundedMemory) {
  struct statvfs disk {};
  ASSERT_EQ(::statvfs(std::filesystem::temp_directory_path().c_str(), &disk), 0);
  const std::uint64_t free = static_cast<std::uint64_t>(disk.f_bavail) * disk.f_frsize;
  ASSERT_GT(free, kFileSize + (std::uint64_t{1} << 30))
      << "this test writes a file of " << kFileSize << " bytes below " << std::filesystem::temp_directory_path();

  testing::SimulatorThread sim("[Program 6]\nupdate_id = 1001\nget_code = 0000\nfile1 = " + std::string(kInstalled) +
                                   " | 0 | generated:" + std::to_string(kFileSize) + "\n",
                               "", 10 * 60 * 1000);
  std::string expected;
  const ChildRun run = RunClientProcess(sim.port(), std::chrono::minutes(10), [&] {
    testing::Sha256 digest;
    tools::GenerateContent(kFileSize, [&](std::string_view bytes) {
      digest.Update(bytes);
      return true;
    });
    expected = digest.Hex();
  });
  sim.Stop();
  ASSERT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.output << sim.RecordText();

  std::map<std::string, std::string> figures = Figures(run.output);
  EXPECT_EQ(figures["complete"], "1") << run.output;
  EXPECT_EQ(figures["size_error"], "0") << run.output;
  EXPECT_EQ(figures["files"], "1") << run.output;
  EXPECT_EQ(figures["bytes"], std::to_string(kFileSize)) << run.output;
  EXPECT_NE(run.output.find("sha256 " + std::string(kInstalled) + " " + expected), std::string::npos)
      << run.output << "expected " << expected;
  EXPECT_NE(sim.RecordText().find("CW141"), std::string::npos) << "the update was reported as applied";
  const long idle = std::stol(figures["idle_kb"]), peak = std::stol(figures["peak_kb"]);
  EXPECT_LE(peak - idle, kMemoryBoundKb) << "idle " << idle << " kB, peak " << peak << " kB";
  std::printf("run of %llu bytes: idle %ld kB, peak %ld kB (%ld kB above idle, bound %ld kB)\n",
              static_cast<unsigned long long>(kFileSize), idle, peak, peak - idle, kMemoryBoundKb);
}

}  // namespace
}  // namespace morvalen
