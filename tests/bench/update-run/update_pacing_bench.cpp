// Pacing of a whole run: a Tollex run for one program with nothing to update
// against a loopback server that answers at once. The run timer ticks every
// 250 ms and each answer re-enables it, so the run from the first connection
// attempt to the server's final confirmation should last the number of
// exchanges times 250 ms. Goal: ratio at most 1.1.
#include <chrono>
#include <cstdio>

#include "client/testing/scripted_server.h"
#include "client/testing/test_run.h"

using namespace morvalen;
using Clock = std::chrono::steady_clock;

int main() {
  constexpr int kRuns = 3;
  double worst = 0;
  for (int i = 0; i < kRuns; ++i) {
    Clock::time_point confirmed{};
    client::testing::ScriptedServer server([&](const std::string& request) {
      if (request.substr(1, 4) == "R301") confirmed = Clock::now();
      return client::testing::NothingToUpdate(request);
    });
    client::testing::TestRun t(common::ProgramVariant::kTollex, server.port());
    Clock::time_point started{};
    // The connection starts when tmrCheck fires (10 ms after Start).
    t.run->config.DelayClient = 10;
    started = Clock::now() + std::chrono::milliseconds(10);
    if (!t.RunToEnd()) {
      std::printf("run did not finish\n");
      return 2;
    }
    const auto requests = server.Types();
    int exchanges = 0;
    for (const std::string& type : requests)
      if (type[0] == 'R') ++exchanges;
    const double wall = std::chrono::duration<double, std::milli>(confirmed - started).count();
    const double ideal = exchanges * 250.0;
    const double ratio = wall / ideal;
    worst = std::max(worst, ratio);
    std::printf("run %d: %d exchanges, first connection attempt to R301 at the server %.0f ms, ideal %.0f ms, ratio %.3f\n", i + 1,
                exchanges, wall, ideal, ratio);
  }
  std::printf("worst ratio %.3f (goal <= 1.1): %s\n", worst, worst <= 1.1 ? "met" : "NOT met");
  return worst <= 1.1 ? 0 : 1;
}
