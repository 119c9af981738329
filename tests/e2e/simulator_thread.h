#pragma once
// The update-server simulator with a scenario, serving on a thread of its own
// for the length of a test; what it received is kept as its record text.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "scenario.h"
#include "server_host.h"

namespace morvalen::testing {

class SimulatorThread {
 public:
  explicit SimulatorThread(const std::string& scenario_text, const std::string& uploads = "",
                           std::int64_t deadline_ms = 30000) {
    std::string error;
    auto scenario = tools::ParseScenario(scenario_text, ".", error);
    EXPECT_TRUE(scenario) << error;
    tools::ServerOptions options;
    options.port = 0;
    options.deadline_ms = deadline_ms;
    options.uploads = uploads;
    host_ = std::make_unique<tools::UpdateServerHost>(scenario ? *scenario : tools::Scenario{}, options, record_);
    EXPECT_TRUE(host_->Listen());
    thread_ = std::thread([this] { host_->Run(); });
  }
  ~SimulatorThread() { Stop(); }
  void Stop() {
    if (!thread_.joinable()) return;
    host_->Stop();
    thread_.join();
  }
  int port() const { return host_->port(); }
  std::string RecordText() const { return out_.str(); }
  // Message types of the request lines received, in order ("F104" for an upload announcement).
  std::vector<std::string> Requests() const {
    std::vector<std::string> types;
    std::istringstream lines(out_.str());
    std::string line;
    const std::string marker = " line \\x02";
    while (std::getline(lines, line)) {
      std::size_t at = line.find(marker);
      if (at != std::string::npos) types.push_back(line.substr(at + marker.size(), 4));
    }
    return types;
  }

 private:
  std::ostringstream out_;
  tools::Record record_{&out_};
  std::unique_ptr<tools::UpdateServerHost> host_;
  std::thread thread_;
};

}  // namespace morvalen::testing
