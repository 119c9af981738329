#pragma once
// Where the update protocol writes its lines: the daily log file, and the
// main window's log panel (which also writes the line to the file on request).
// The window implements this; LogWriterPort serves programs without a window.
#include <cstdint>
#include <string_view>

#include "common/log_writer.h"

namespace morvalen::protocol {

class LogPort {
 public:
  virtual ~LogPort() = default;
  // One line of the daily log (LogFileWrite). Never throws.
  virtual void LogFileWrite(std::int64_t handle, std::string_view log_type, std::string_view func_name,
                            std::string_view log_msg, std::string_view result_code) = 0;
  // Shows the line in the window's log panel and, when log_write is true,
  // writes it to the daily log (LogWriteDisplay).
  virtual void LogWriteDisplay(std::int64_t handle, std::string_view log_type, std::string_view func_name,
                               std::string_view result_code, std::string_view log_msg,
                               bool log_write) = 0;
};

// The daily log alone: a displayed line goes to the file when log_write is set.
class LogWriterPort final : public LogPort {
 public:
  explicit LogWriterPort(common::LogWriter& writer) : writer_(writer) {}

  void LogFileWrite(std::int64_t handle, std::string_view log_type, std::string_view func_name,
                    std::string_view log_msg, std::string_view result_code) override {
    writer_.LogFileWrite(handle, log_type, func_name, log_msg, result_code);
  }
  void LogWriteDisplay(std::int64_t handle, std::string_view log_type, std::string_view func_name,
                       std::string_view result_code, std::string_view log_msg, bool log_write) override {
    if (log_write) writer_.LogFileWrite(handle, log_type, func_name, log_msg, result_code);
  }

 private:
  common::LogWriter& writer_;
};

}  // namespace morvalen::protocol
