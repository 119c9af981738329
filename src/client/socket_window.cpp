/*
 * Sends a log line to the window. If the window throws, the exception text is written to the file
 * log as an "E1" line with kLogFail instead, and 0 is returned.
 */
#include "client/socket_window.h"

#include <exception>

#include "common/exception_text.h"

namespace morvalen::client {

int DisplayLog(SocketWindow& window, protocol::LogPort& file_log, std::int64_t handle, std::string_view log_type,
               std::string_view func_name, protocol::LogResult result, std::string_view message, bool log_write) {
  try {
    window.LogWriteDisplay(handle, log_type, func_name, result, message, log_write);
    return 1;
  } catch (const std::exception& e) {
    file_log.LogFileWrite(handle, "E1", "dSocket.IdTCPClientLogWrite", common::ExceptionText(e), protocol::kLogFail);
    return 0;
  }
}

}  // namespace morvalen::client
