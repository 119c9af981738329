#pragma once
// What the connection asks of the main window, and the way its log lines go
// there.
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "client/run_presenter.h"
#include "common/log_writer.h"
#include "protocol/log_port.h"

namespace morvalen::client {

// What the connection asks of the main window (frmClient). The receive
// thread calls ReadStreamProcess directly (it hands its own window changes
// over); the display operations below marshal themselves to the main thread
// and return when they are done. Received files and script items go to the
// ApplyPort, not through the window.
class SocketWindow {
 public:
  virtual ~SocketWindow() = default;
  virtual int ProcStepDisplay(int Index, std::string_view ProcStr) = 0;
  virtual int LogWriteDisplay(std::int64_t SocketHandle, std::string_view LogType, std::string_view FuncName,
                              protocol::LogResult ResultCode, std::string_view LogMsg, bool LogWrite) = 0;
  // As LogWriteDisplay with the log file written, for a line of the wire:
  // its STX and ETX reach the file raw (common::FrameMessage).
  virtual int LogFrameDisplay(std::int64_t SocketHandle, std::string_view LogType, std::string_view FuncName,
                              protocol::LogResult ResultCode, const common::FrameMessage& LogMsg) = 0;
  virtual int ReadStreamProcess(std::string_view ReadStream) = 0;
  // Enables tmrProcess when it is not enabled.
  virtual void EnableProcessTimer() = 0;
  // Progress display: each call is one change on the main thread.
  virtual void SetProgress(ProgressBarId bar, std::int64_t max, std::int64_t position) = 0;
  virtual void SetProgressPosition(ProgressBarId bar, std::int64_t position) = 0;
  // Runs `change` on the main thread with the bars' current maxima and positions.
  struct Bars {
    std::int64_t all_max = 0, all_position = 0, now_max = 0, now_position = 0;
  };
  virtual void WithBars(const std::function<void(const Bars&)>& change) = 0;
  virtual void SetLabel(ProgressLabel label, std::string_view text) = 0;
  virtual void SetFilePath(std::string_view text) = 0;
};

// A log line through the window (LogWriteDisplay); a failure of the window
// is written to the file instead. 1, or 0 after such a failure.
int DisplayLog(SocketWindow& window, protocol::LogPort& file_log, std::int64_t handle, std::string_view log_type,
               std::string_view func_name, protocol::LogResult result, std::string_view message, bool log_write);

}  // namespace morvalen::client
