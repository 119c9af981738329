#pragma once
// Where the update protocol writes its lines: the daily log file, and the
// main window's log panel (which also writes the line to the file on request).
// The window implements this; LogWriterPort serves programs without a window.
//
// The two operations take the message and the result code in opposite orders
// (LogFileWrite: message, code; LogWriteDisplay: code, message). The result
// code therefore has a type of its own that a text does not convert to, so a
// swapped pair does not compile.
#include <cstdint>
#include <string>
#include <string_view>

#include "common/log_writer.h"

namespace morvalen::protocol {

// The result field of a log line: "1" success, "-1" failure, or a step's own
// code ("-902"). Made explicitly: LogResult{"-902"}, or kLogOk / kLogFail.
class LogResult {
 public:
  constexpr explicit LogResult(std::string_view code) : code_(code) {}
  constexpr std::string_view text() const { return code_; }

 private:
  std::string_view code_;
};

inline constexpr LogResult kLogOk{"1"};
inline constexpr LogResult kLogFail{"-1"};

// The message as the window shows and writes it: every CR LF becomes one blank.
inline std::string DisplayMessage(std::string_view message) {
  std::string shown;
  shown.reserve(message.size());
  for (std::size_t i = 0; i < message.size(); ++i) {
    if (message[i] == '\r' && i + 1 < message.size() && message[i + 1] == '\n') {
      shown += ' ';
      ++i;
    } else {
      shown += message[i];
    }
  }
  return shown;
}

class LogPort {
 public:
  virtual ~LogPort() = default;
  // One line of the daily log (LogFileWrite). Never throws.
  virtual void LogFileWrite(std::int64_t handle, std::string_view log_type, std::string_view func_name,
                            std::string_view log_msg, LogResult result_code) = 0;
  // Shows the line in the window's log panel and, when log_write is true,
  // writes it to the daily log (LogWriteDisplay). Every CR LF of the message
  // becomes one blank, on screen and in the file (DisplayMessage).
  virtual void LogWriteDisplay(std::int64_t handle, std::string_view log_type, std::string_view func_name,
                               LogResult result_code, std::string_view log_msg, bool log_write) = 0;
};

// The daily log alone: a displayed line goes to the file when log_write is set.
class LogWriterPort final : public LogPort {
 public:
  explicit LogWriterPort(common::LogWriter& writer) : writer_(writer) {}

  void LogFileWrite(std::int64_t handle, std::string_view log_type, std::string_view func_name,
                    std::string_view log_msg, LogResult result_code) override {
    writer_.LogFileWrite(handle, log_type, func_name, log_msg, result_code.text());
  }
  void LogWriteDisplay(std::int64_t handle, std::string_view log_type, std::string_view func_name,
                       LogResult result_code, std::string_view log_msg, bool log_write) override {
    if (log_write) writer_.LogFileWrite(handle, log_type, func_name, DisplayMessage(log_msg), result_code.text());
  }

 private:
  common::LogWriter& writer_;
};

}  // namespace morvalen::protocol
