/*
 * Test log ports: RecordingLog appends one LoggedLine per call of either method, in call order,
 * with the result's text; SilentLog drops every line.
 */
#pragma once
// Log ports for tests and benchmarks: one that keeps every line for a test
// to inspect, and one that keeps nothing.
#include <string>
#include <vector>

#include "protocol/log_port.h"

namespace morvalen::protocol::testing {

struct LoggedLine {
  std::int64_t handle;
  std::string type, func, msg, result;
  bool displayed;  // went through LogWriteDisplay
};

class RecordingLog final : public LogPort {
 public:
  void LogFileWrite(std::int64_t handle, std::string_view log_type, std::string_view func_name,
                    std::string_view log_msg, LogResult result_code) override {
    lines.push_back({handle, std::string(log_type), std::string(func_name), std::string(log_msg),
                     std::string(result_code.text()), false});
  }
  // The final bool argument is not recorded; only `displayed` marks that this method was used.
  void LogWriteDisplay(std::int64_t handle, std::string_view log_type, std::string_view func_name,
                       LogResult result_code, std::string_view log_msg, bool) override {
    lines.push_back({handle, std::string(log_type), std::string(func_name), std::string(log_msg),
                     std::string(result_code.text()), true});
  }

  std::vector<LoggedLine> lines;
};

class SilentLog final : public LogPort {
 public:
  void LogFileWrite(std::int64_t, std::string_view, std::string_view, std::string_view, LogResult) override {}
  void LogWriteDisplay(std::int64_t, std::string_view, std::string_view, LogResult, std::string_view, bool) override {}
};

}  // namespace morvalen::protocol::testing
