#pragma once
// The rules of the main window of Tollex and Tollink that need no update run:
// its caption, size and start state, the step text, the progress percentages,
// the on-screen log, the panels opened by double-clicks and the hidden check
// boxes. The update run talks to the window only through this class.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "client/main_window_view.h"
#include "common/ini_access.h"
#include "common/log_writer.h"
#include "common/update_config.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/shell_start.h"

namespace morvalen::client {

// Window sizes of the designed layout.
inline constexpr int kWindowWidth = 475;
inline constexpr int kWindowHeight = 194;          // upper panel only
inline constexpr int kWindowHeightWithLog = 380;   // the designed client area
inline constexpr int kLogPanelTop = 155;           // pnlMain: 150 high, top margin 5
inline constexpr int kTollexLogPanelHeight = 176;
inline constexpr int kTollinkLogPanelHeight = 131;  // leaves room for pnlServer
// A start delay from this many milliseconds on keeps the window hidden until
// the connection starts.
inline constexpr std::int64_t kHiddenStartDelay = 2000;

// " 타르니아 자동 업데이트  v" + version + suffix (Tollink: "... 서버 연결  v").
std::string MainWindowCaption(common::ProgramVariant variant, std::string_view version,
                              std::string_view title_suffix);
// "  [07] text": two blanks, the step number as two or more digits in brackets, a blank.
std::string StepText(int index, std::string_view text);
// The log panel's line: "[SERVER] " (a line of the connection's socket) or
// "[CLIENT] ", the time "hh:mm:ss", two blanks and the message; none for a
// line of type "L5".
std::optional<std::string> LogPanelLine(std::int64_t socket_handle, std::string_view log_type,
                                        const platform::LocalDateTime& now, std::string_view message);
// Rounded percentage with "%" ("33%"); empty when max is 0, the label then stays as it is.
std::string PercentText(std::int64_t position, std::int64_t max);
// True when the window starts hidden and minimised: a long start delay or start execution.
bool StartsHidden(std::int64_t start_delay, std::string_view exec_param2);

struct MainWindowContext {
  common::UpdateConfig& config;
  common::LogWriter& log;
  common::IniAccess& ini;
  platform::FileSystem& files;
  platform::ShellStart& shell;
  const platform::Clock& clock;
};

class MainWindowPresenter final : public MainWindowEvents {
 public:
  MainWindowPresenter(MainWindowView& view, MainWindowContext context);

  // Window creation: caption, the check boxes from the settings (writing
  // nothing back), size 475 x 194.
  void Initialize();
  // After creation: hides and minimises the window when it starts hidden.
  void ApplyStartState();
  // The check timer's first tick, before the connection opens: a window kept
  // hidden by a long delay is shown, unless the program runs at logon.
  void ShowForConnection();

  // ProcStepDisplay: result 0.
  int ProcStepDisplay(int index, std::string_view proc_str);
  // A log line on the log panel, at the clock's time (LogPanelLine).
  void ShowLogLine(std::int64_t socket_handle, std::string_view log_type, std::string_view message);
  // LogWriteDisplay: the line on screen unless "L5", and in the log file when
  // log_write is set. Result 1, or 0 after a caught exception.
  int LogWriteDisplay(std::int64_t socket_handle, std::string_view log_type, std::string_view func_name,
                      std::string_view result_code, std::string_view log_msg, bool log_write);
  // Progress bars; a change updates the percentage label unless max is 0.
  void SetProgressMax(ProgressBar bar, std::int64_t max);
  void SetProgressPosition(ProgressBar bar, std::int64_t position);
  void SetSizeText(ProgressBar bar, std::string_view text) { view_.SetSizeText(bar, text); }
  void SetFileCountText(std::string_view text) { view_.SetFileCountText(text); }
  void SetFilePathText(std::string_view text) { view_.SetFilePathText(text); }

  bool LogPanelVisible() const { return log_visible_; }
  bool ServerPanelVisible() const { return server_visible_; }
  // Ends the program through the window (the close event follows).
  void CloseWindow() { view_.Close(); }
  bool IsMinimised() const { return view_.IsMinimised(); }
  // Shows a minimised window, state normal, in front (before a report box).
  void BringUp();

  // What the program does when the window closes (the update run's clean-up).
  void SetCloseHandler(std::function<void()> handler) { on_close_ = std::move(handler); }

  // MainWindowEvents
  void OnProgressImageDoubleClick() override;
  void OnNowLabelDoubleClick() override;
  void OnFileLabelDoubleClick() override;
  void OnMessageCheckClick(bool checked) override;
  void OnReExecuteCheckClick(bool checked) override;
  void OnClose() override;

 private:
  std::int64_t StartDelay() const;
  void SetLogPanelVisible(bool visible);
  void OpenWithShell(std::string_view path);
  void WriteSwitch(std::string_view key, bool checked, bool& setting, std::string_view handler);
  void LogCaught(std::string_view handler, const std::exception& error);

  MainWindowView& view_;
  MainWindowContext ctx_;
  bool log_visible_ = false;
  bool server_visible_ = false;
  std::int64_t max_[2] = {0, 0};
  std::function<void()> on_close_;
};

}  // namespace morvalen::client
