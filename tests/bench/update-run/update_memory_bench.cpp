// Peak memory of whole update runs, each delivering one file of 50 MB,
// 500 MB or 2 GiB (generated content that compresses well) from the
// update-server simulator in this process to a run in a process of its own
// (update_run_process), which writes it below a temporary drive and reports
// its resident size before the run and at most during it. Goal: at most
// 32 MB above that idle size, and not growing with the file.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

#include "client_process.h"
#include "simulator_thread.h"

namespace morvalen {
namespace {

constexpr char kInstalled[] = "C:\\Morvalen\\Data\\large.bin";
constexpr long kGoalKb = 32 * 1024;

struct Figure {
  long above_kb = -1;  // -1: the run did not succeed
};

Figure MeasureRun(std::uint64_t size) {
  testing::SimulatorThread sim("[Program 6]\nupdate_id = 1001\nget_code = 0000\nfile1 = " + std::string(kInstalled) +
                                   " | 0 | generated:" + std::to_string(size) + "\n",
                               "", 10 * 60 * 1000);
  const testing::ClientProcessRun run =
      testing::RunClientProcess(UPDATE_RUN_PROCESS, sim.port(), {}, std::chrono::minutes(10));
  sim.Stop();
  auto figures = run.Figures();
  if (!run.Succeeded() || figures["complete"] != "1" || figures["bytes"] != std::to_string(size)) {
    std::printf("%llu bytes: the run failed\n%s", static_cast<unsigned long long>(size), run.output.c_str());
    return {};
  }
  const long idle = std::stol(figures["idle_kb"]), peak = std::stol(figures["peak_kb"]);
  std::printf("file of %6.0f MB: idle %6.1f MB, peak %6.1f MB, %5.1f MB above idle\n", size / 1048576.0,
              idle / 1024.0, peak / 1024.0, (peak - idle) / 1024.0);
  std::fflush(stdout);
  return {peak - idle};
}

int Measure() {
  const std::uint64_t sizes[] = {50u << 20, 500u << 20, std::uint64_t{2} << 30};
  long first = -1, most = 0;
  bool ok = true;
  for (std::uint64_t size : sizes) {
    const Figure figure = MeasureRun(size);
    ok = ok && figure.above_kb >= 0;
    if (first < 0) first = figure.above_kb;
    most = std::max(most, figure.above_kb);
  }
  // Growth beyond 1 MB from the smallest file to any larger one would mean
  // memory that follows the file.
  const bool bounded = most <= kGoalKb, flat = most - first <= 1024;
  std::printf("most above idle %.1f MB (goal <= %ld MB): %s; growth from 50 MB to 2 GiB %.1f MB (goal: none): %s\n",
              most / 1024.0, kGoalKb / 1024, bounded ? "met" : "NOT met", (most - first) / 1024.0,
              flat ? "met" : "NOT met");
  return ok && bounded && flat ? 0 : 1;
}

}  // namespace
}  // namespace morvalen

int main() { return morvalen::Measure(); }
