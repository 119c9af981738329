// Peak memory of `morvalen-tool report` over one day's log that is nothing
// but E1 lines of one run (a broken server's way of filling a log), at two
// sizes, each report in a process of its own. The report shows a run's
// first E1 lines and counts the rest, so its memory stays flat in the log's
// size. Prints both peaks and whether the goal (the larger log's peak at
// most 1.2 times the smaller's) is met.
//   report_memory_bench [small MB, default 50] [folder, "" for the build tree] [morvalen-tool]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "common/log_writer.h"
#include "platform/posix/posix_file_system.h"
#include "platform/testing/fake_clock.h"

namespace {

using namespace morvalen;
namespace fs = std::filesystem;

constexpr double kGoal = 1.2;
constexpr int kLarger = 4;  // the larger log is this many times the smaller
constexpr const char* kUpdateFolder = "C:\\Morvalen\\Update\\Log\\Tollex\\";

std::string Today() {
  const std::time_t now = std::time(nullptr);
  std::tm day{};
  localtime_r(&now, &day);
  char name[40];
  std::snprintf(name, sizeof name, "%04d%02d%02d", day.tm_year + 1900, day.tm_mon + 1, day.tm_mday);
  return name;
}

// Today's log under `root`: a start header and E1 lines to `megabytes`, as
// the log writer writes them (a block of them written once, then repeated).
void WriteLog(const fs::path& root, int megabytes) {
  fs::remove_all(root);
  platform::PosixFileSystem files(root);
  files.CreateDirectories(kUpdateFolder);
  platform::testing::FakeClock clock;
  common::LogWriter writer(files, clock);
  writer.FormInfo.FNAME = "Tollex";
  writer.FormInfo.FVERSION = "1.0.0.1";
  writer.LogWriteFlag = 5;
  writer.LogDeleteFlag = 0;
  writer.SetLogStyle();
  writer.LogFileWrite(0, "L1", "uClient.FormCreate", "Program Start - Tollex", "1");
  const std::string header = files.ReadFile(writer.LogFile()).value_or("");
  for (int k = 0; k < 1000; ++k) {
    writer.LogFileWrite(1, "E1", "dSocket.IdThreadComponentRun",
                        "Exception Error - EReadError, line " + std::to_string(k) + " of a block that broke off, " +
                            std::string(60, 'x'),
                        "-1");
  }
  const std::string all = files.ReadFile(writer.LogFile()).value_or("");
  const std::string block = all.substr(header.size());
  fs::remove(files.HostPath(writer.LogFile()));
  const fs::path path = files.HostPath(std::string(kUpdateFolder) + "Tollex_" + Today() + ".log");
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << header;
  const std::uint64_t target = static_cast<std::uint64_t>(megabytes) << 20;
  for (std::uint64_t size = header.size(); size < target; size += block.size()) out << block;
}

// Peak resident memory in KiB of the report over `root`, in a process of its own.
long ReportPeakKiB(const std::string& tool, const fs::path& root) {
  const std::string root_text = root.string();
  const pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    if (!std::freopen("/dev/null", "w", stdout)) ::_exit(126);
    ::execl(tool.c_str(), tool.c_str(), "--root", root_text.c_str(), "report", "--days", "1",
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  rusage usage{};
  if (::wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw std::runtime_error("the report failed over " + root_text);
  return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const int small = argc > 1 ? std::max(1, std::stoi(argv[1])) : 50;
    const fs::path folder = argc > 2 && *argv[2] ? fs::path(argv[2]) : fs::path(MORVALEN_BENCH_LOGS) / "memory";
    const std::string tool = argc > 3 ? argv[3] : MORVALEN_TOOL;
    long peaks[2] = {};
    const int sizes[2] = {small, small * kLarger};
    for (int k = 0; k < 2; ++k) {
      const fs::path root = folder / std::to_string(sizes[k]);
      WriteLog(root, sizes[k]);
      peaks[k] = ReportPeakKiB(tool, root);
      fs::remove_all(root);
    }
    const double ratio = static_cast<double>(peaks[1]) / static_cast<double>(peaks[0]);
    std::printf("report over one day of E1 lines: peak resident memory\n");
    for (int k = 0; k < 2; ++k) std::printf("  %5d MB log: %8.1f MB\n", sizes[k], peaks[k] / 1024.0);
    std::printf("  ratio %.2f for %dx the log; goal <= %.1f: %s\n", ratio, kLarger, kGoal,
                ratio <= kGoal ? "goal met" : "ABOVE GOAL");
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "report_memory_bench: %s\n", e.what());
    return 1;
  }
}
