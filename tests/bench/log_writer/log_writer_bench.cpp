// Lines per second of LogFileWrite (open, append, close per line, with its
// size check) side by side with a bare fopen/fputs/fclose loop writing the
// same lines. Rounds alternate so both see the same machine state; the best
// round of each is compared.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "bench_files.h"
#include "common/log_writer.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kLines = 20000;
constexpr int kRounds = 5;

double LinesPerSecond(Clock::duration elapsed) {
  return kLines / std::chrono::duration<double>(elapsed).count();
}

}  // namespace

int main() {
  auto bench = MakeBenchFiles();
  morvalen::platform::FileSystem& files = bench->files();
  const std::string folder = "C:\\Morvalen\\Update\\Log\\Tollex\\";
  files.CreateDirectories(folder);

  morvalen::common::LogWriter log(files, bench->clock());
  log.FormInfo.FNAME = "Tollex";
  log.FormInfo.FVERSION = "1.0.0.1";
  log.LogWriteFlag = 5;
  log.LogDeleteFlag = 0;
  log.SetLogStyle();
  const std::string message = "Recv(206): A1020000000000 update information of program 06 received";
  log.LogFileWrite(0, "L1", "bench", "start", "1");  // folder, file and header happen once
  const std::string line =
      "[ 1.0.0.1 ] [ 12:00:00.000 ] [ 0          ] [ L3 ] [ dSocket.IdTCPClientReadLine   ] [ 1     ] [ ## ] [ " +
      message + " ] \r\n";
  const std::string bare_path = bench->RuntimePath(folder + "bare.log");

  double best_log = 0, best_bare = 0;
  for (int round = 0; round < kRounds; ++round) {
    files.RemoveFile(log.LogFile());
    auto start = Clock::now();
    for (int i = 0; i < kLines; ++i) log.LogFileWrite(0, "L3", "dSocket.IdTCPClientReadLine", message, "1");
    best_log = std::max(best_log, LinesPerSecond(Clock::now() - start));

    std::remove(bare_path.c_str());
    start = Clock::now();
    for (int i = 0; i < kLines; ++i) {
      std::FILE* f = std::fopen(bare_path.c_str(), "ab");
      if (!f) return 1;
      std::fputs(line.c_str(), f);
      std::fclose(f);
    }
    best_bare = std::max(best_bare, LinesPerSecond(Clock::now() - start));
  }
  files.RemoveFile(log.LogFile());
  std::remove(bare_path.c_str());

  const double ratio = best_log / best_bare;
  std::printf("LogFileWrite:        %10.0f lines/s\n", best_log);
  std::printf("fopen/fputs/fclose:  %10.0f lines/s\n", best_bare);
  std::printf("ratio:               %10.2f (goal >= 0.80) %s\n", ratio, ratio >= 0.8 ? "met" : "NOT MET");
  return 0;
}
