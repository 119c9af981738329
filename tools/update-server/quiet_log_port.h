#pragma once
// The compression calls want a log; the simulator keeps none of their lines
// (the calls' results say whether they succeeded).
#include "protocol/log_port.h"

namespace morvalen::tools {

class QuietLogPort final : public protocol::LogPort {
 public:
  void LogFileWrite(std::int64_t, std::string_view, std::string_view, std::string_view, protocol::LogResult) override {}
  void LogWriteDisplay(std::int64_t, std::string_view, std::string_view, protocol::LogResult, std::string_view,
                       bool) override {}
};

}  // namespace morvalen::tools
