#pragma once
// The compression calls want a log; the simulator keeps none of their lines
// and only notes whether one reported a failure.
#include "protocol/log_port.h"

namespace morvalen::tools {

class QuietLogPort final : public protocol::LogPort {
 public:
  void LogFileWrite(std::int64_t, std::string_view log_type, std::string_view, std::string_view,
                    protocol::LogResult) override {
    if (log_type == "E1") failed_ = true;
  }
  void LogWriteDisplay(std::int64_t, std::string_view log_type, std::string_view, protocol::LogResult,
                       std::string_view, bool) override {
    if (log_type == "E1") failed_ = true;
  }
  bool failed() const { return failed_; }

 private:
  bool failed_ = false;
};

}  // namespace morvalen::tools
