#pragma once
// A log port for commands that run without the installation's log: error
// lines go to the tool's error output, everything else is dropped.
#include <string>

#include "apps/morvalen-tool/tool_command.h"
#include "platform/text_codec.h"
#include "protocol/log_port.h"

namespace morvalen::tool {

class ErrorOutputLog final : public protocol::LogPort {
 public:
  explicit ErrorOutputLog(std::FILE* err) : err_(err) {}
  void LogFileWrite(std::int64_t, std::string_view log_type, std::string_view func_name, std::string_view log_msg,
                    protocol::LogResult) override {
    if (!log_type.empty() && log_type.front() == 'E')
      PrintLine(err_, std::string(func_name) + ": " + platform::AnsiToUtf8(log_msg));
  }
  void LogWriteDisplay(std::int64_t handle, std::string_view log_type, std::string_view func_name,
                       protocol::LogResult result_code, std::string_view log_msg, bool) override {
    LogFileWrite(handle, log_type, func_name, protocol::DisplayMessage(log_msg), result_code);
  }

 private:
  std::FILE* err_;
};

// Telegram bytes for a terminal: STX and ETX as <STX> and <ETX>, the rest
// from the ANSI code page to UTF-8.
inline std::string ShowTelegram(std::string_view bytes) {
  std::string shown;
  for (char c : bytes) {
    if (c == '\x02') {
      shown += "<STX>";
    } else if (c == '\x03') {
      shown += "<ETX>";
    } else {
      shown += c;
    }
  }
  return platform::AnsiToUtf8(shown);
}

}  // namespace morvalen::tool
