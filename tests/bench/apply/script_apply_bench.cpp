// Applying a script through FileApply (INI edits of existing files; files
// written beside the installed ones, checked and swapped in) against the
// plain way (the same INI writes; each file written over the installed one)
// on the same drive, in alternating rounds, best round of each. Goal: at most twice the time.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "client/file_apply.h"
#include "client/testing/recording_apply.h"
#include "common/ini_access.h"
#include "common/system_utilities.h"
#include "platform/posix/posix_platform.h"
#include "platform/testing/temp_root.h"
#include "protocol/testing/recording_log.h"

using namespace morvalen;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kIniItems = 1000;
constexpr int kFiles = 500;
constexpr int kIniFiles = 10;
constexpr int kRounds = 7;
constexpr double kGoal = 2.0;

std::string IniPath(int i) { return "C:\\Morvalen\\Ini\\setting" + std::to_string(i % kIniFiles) + ".ini"; }
std::string FilePath(int i) { return "C:\\Morvalen\\Files\\file" + std::to_string(i) + ".dat"; }
std::string Content(int i, int round) { return std::string(2000 + i % 500, static_cast<char>('a' + (i + round) % 26)); }

}  // namespace

int main() {
  platform::testing::TempRoot root;
  platform::PosixPlatform os{root.path()};
  common::LogWriter writer{os.files, os.clock};
  writer.LogWriteFlag = 0;
  common::SystemUtilities utilities{os.Get(), writer};
  common::IniAccess ini{os.files, writer};
  protocol::UpdateRun run;
  protocol::testing::SilentLog log;
  client::FileApply apply{{os.files, os.shell, os.clock, utilities, ini, run, 0, {}}, log};

  os.files.CreateDirectories("C:\\Morvalen\\Ini");
  os.files.CreateDirectories("C:\\Morvalen\\Files");
  for (int i = 0; i < kIniFiles; ++i) os.files.WriteFile(IniPath(i), "[Section]\r\nKey=1\r\n");
  for (int i = 0; i < kFiles; ++i) os.files.WriteFile(FilePath(i), Content(i, 0));

  auto applied_ini = [&](int round) {
    for (int i = 0; i < kIniItems; ++i)
      apply.ReadIniProcess(IniPath(i), "Section" + std::to_string(i % 7), "Key" + std::to_string(i % 50),
                           std::to_string(round * 100000 + i));
  };
  // As the receive loop hands a script's files over: one block, put in place together.
  auto applied_files = [&](int round) {
    apply.BeginBlock();
    for (int i = 0; i < kFiles; ++i) {
      const std::string content = Content(i, round);
      client::testing::ApplyContent(apply, "Script", content, FilePath(i), static_cast<std::int64_t>(content.size()),
                                    0, true);
    }
    apply.EndBlock(true);
  };
  auto plain_ini = [&](int round) {
    for (int i = 0; i < kIniItems; ++i)
      ini.IniWrite(IniPath(i), "Section" + std::to_string(i % 7), "Key" + std::to_string(i % 50),
                   std::to_string(round * 100000 + i));
  };
  auto plain_files = [&](int round) {
    for (int i = 0; i < kFiles; ++i) os.files.WriteFile(FilePath(i), Content(i, round));
  };
  auto seconds = [](auto&& work, int round) {
    const auto start = Clock::now();
    work(round);
    return std::chrono::duration<double>(Clock::now() - start).count();
  };

  // Times per round: applied INI, applied files, plain INI, plain files.
  std::vector<double> times[4];
  for (int round = 1; round <= kRounds; ++round) {
    times[2].push_back(seconds(plain_ini, round));
    times[3].push_back(seconds(plain_files, round));
    times[0].push_back(seconds(applied_ini, round));
    times[1].push_back(seconds(applied_files, round));
  }
  double best[4];
  for (int k = 0; k < 4; ++k) {
    std::sort(times[k].begin(), times[k].end());
    best[k] = times[k][0];  // best round: the machine is shared, noise only adds
  }
  const double a = best[0] + best[1], p = best[2] + best[3];
  const double ratio = a / p;
  std::printf("script of %d INI edits and %d small files, best of %d alternating rounds\n", kIniItems, kFiles, kRounds);
  std::printf("  applied (safe replacement): %8.3f s  (INI %.3f s, files %.3f s)\n", a, best[0], best[1]);
  std::printf("  plain copy, same INI writes: %8.3f s  (INI %.3f s, files %.3f s)\n", p, best[2], best[3]);
  std::printf("  ratio %.2fx, goal <= %.1fx: %s\n", ratio, kGoal, ratio <= kGoal ? "met" : "NOT met");
  return ratio <= kGoal ? 0 : 1;
}
