/*
 * Turns configuration, progress and log events into texts and window states for the main window
 * view, and routes the view's click and close events back into settings writes, shell starts and
 * the log file. Free functions build each text (caption, step, log line, percentage) and decide
 * the hidden start, and MainWindowPresenter applies them to the view. The presenter remembers both
 * panels' visibility and each progress bar's maximum, so SetProgressMax must come before
 * SetProgressPosition for a percentage to appear. The double-click and check box handlers catch
 * std::exception and write it to the log file as an "E1" line, so it never reaches the view.
 */
#include "client/main_window_presenter.h"

#include <cstdio>
#include <cstdlib>

#include "common/exception_text.h"
#include "common/program_arguments.h"
#include "common/text_rules.h"
#include "platform/text_codec.h"
#include "protocol/log_port.h"

namespace morvalen::client {
namespace {

constexpr std::string_view kUpdateInfo = "UpdateInfo";

// Maps kAll to slot 0 of max_ and any other bar to slot 1.
int BarIndex(ProgressBar bar) { return bar == ProgressBar::kAll ? 0 : 1; }

std::string TwoDigits(int value) {
  char text[16];
  // "%02d" pads to at least two digits and never cuts: 7 gives "07", 100 gives "100".
  std::snprintf(text, sizeof text, "%02d", value);
  return text;
}

}  // namespace

std::string MainWindowCaption(common::ProgramVariant variant, std::string_view version,
                              std::string_view title_suffix) {
  // Only the name is converted from UTF-8 to the ANSI code page; version and suffix are appended
  // exactly as given.
  const char* name = variant == common::ProgramVariant::kTollink ? " 타르니아 자동 업데이트 서버 연결  v"
                                                                   : " 타르니아 자동 업데이트  v";
  return platform::Utf8ToAnsi(name) + std::string(version) + std::string(title_suffix);
}

std::string StepText(int index, std::string_view text) {
  // A negative number keeps its sign before the bracket, as the number format puts it.
  std::string number = index < 0 ? "-[" + TwoDigits(-index) + "]" : "[" + TwoDigits(index) + "]";
  return "  " + number + " " + std::string(text);
}

std::optional<std::string> LogPanelLine(std::int64_t socket_handle, std::string_view log_type,
                                        const platform::LocalDateTime& now, std::string_view message) {
  // "L5" lines stay off the screen; LogWriteDisplay still writes them to the file when log_write
  // is set.
  if (log_type == "L5") return std::nullopt;
  // A non-zero socket handle marks a line from the connection's socket, zero a line of the client
  // itself.
  return std::string(socket_handle != 0 ? "[SERVER] " : "[CLIENT] ") + TwoDigits(now.hour) + ":" +
         TwoDigits(now.minute) + ":" + TwoDigits(now.second) + "  " + std::string(message);
}

std::string PercentText(std::int64_t position, std::int64_t max) {
  // A zero maximum gives an empty text, so the caller leaves the label alone, and the division by
  // zero is never reached.
  if (max == 0) return {};
  // Computed in double so large 64-bit sizes work: 2 of 3 gives 66.67 and rounds to 67; 1 of 200
  // gives exactly 0.5 and rounds to 1.
  const double percent = static_cast<double>(position) / static_cast<double>(max) * 100.0;
  // Halves round away from zero.
  const long long rounded = percent < 0 ? -static_cast<long long>(-percent + 0.5) : static_cast<long long>(percent + 0.5);
  return std::to_string(rounded) + "%";
}

bool StartsHidden(std::int64_t start_delay, std::string_view exec_param2) {
  // Either a start delay of at least kHiddenStartDelay or start execution in the second exec
  // parameter hides the window.
  return start_delay >= kHiddenStartDelay || common::IsStartExecution(exec_param2);
}

MainWindowPresenter::MainWindowPresenter(MainWindowView& view, MainWindowContext context)
    : view_(view), ctx_(context) {}

std::int64_t MainWindowPresenter::StartDelay() const {
  // The kTollink variant waits DelayConnect and every other variant DelayClient; both
  // ApplyStartState and ShowForConnection use this value.
  return ctx_.config.IsTollink() ? ctx_.config.DelayConnect : ctx_.config.DelayClient;
}

void MainWindowPresenter::Initialize() {
  // Only the first title suffix is used, and nothing is written back to the configuration file.
  view_.SetCaption(MainWindowCaption(ctx_.config.variant, ctx_.log.FormInfo.FVERSION, ctx_.config.TitleSuffix[0]));
  view_.SetMessageCheck(ctx_.config.MessageOutput);
  view_.SetReExecuteCheck(ctx_.config.ReExecute);
  view_.SetWindowSize(kWindowWidth, kWindowHeight);
}

void MainWindowPresenter::ApplyStartState() {
  // A window that does not start hidden is left as created.
  if (StartsHidden(StartDelay(), ctx_.config.ExecParam2)) view_.HideMinimised();
}

void MainWindowPresenter::ShowForConnection() {
  // Undoes only hiding caused by the delay; a window hidden for start execution stays hidden.
  if (StartDelay() >= kHiddenStartDelay && !common::IsStartExecution(ctx_.config)) view_.ShowNormalInFront();
}

void MainWindowPresenter::BringUp() {
  if (view_.IsMinimised()) view_.ShowNormalInFront();
}

int MainWindowPresenter::ProcStepDisplay(int index, std::string_view proc_str) {
  const std::string text = StepText(index, proc_str);
  // The label and its hint get the same text.
  view_.SetStepText(text, text);
  // The result is always 0.
  return 0;
}

void MainWindowPresenter::ShowLogLine(std::int64_t socket_handle, std::string_view log_type,
                                      std::string_view message) {
  if (std::optional<std::string> line = LogPanelLine(socket_handle, log_type, ctx_.clock.LocalNow(), message))
    view_.AppendLogLine(*line);
}

int MainWindowPresenter::LogWriteDisplay(std::int64_t socket_handle, std::string_view log_type,
                                         std::string_view func_name, std::string_view result_code,
                                         std::string_view log_msg, bool log_write) {
  try {
    // The converted message is used for both the screen and the file, so both show the same text.
    const std::string message = protocol::DisplayMessage(log_msg);
    ShowLogLine(socket_handle, log_type, message);
    // With log_write false the line still appears on screen but not in the file.
    if (log_write) ctx_.log.LogFileWrite(socket_handle, log_type, func_name, message, result_code);
    return 1;
  } catch (const std::exception& error) {
    // The failure is logged with the caller's socket handle and result "-1", and the caller gets
    // 0.
    ctx_.log.LogFileWrite(socket_handle, "E1", "uClient.LogWriteDisplay", common::ExceptionText(error), "-1");
    return 0;
  }
}

void MainWindowPresenter::SetProgressMax(ProgressBar bar, std::int64_t max) {
  // Stored so later positions can be turned into a percentage; setting the maximum alone does not
  // refresh the label.
  max_[BarIndex(bar)] = max;
  view_.SetProgressMax(bar, max);
}

void MainWindowPresenter::SetProgressPosition(ProgressBar bar, std::int64_t position) {
  view_.SetProgressPosition(bar, position);
  const std::string percent = PercentText(position, max_[BarIndex(bar)]);
  // An empty text means a zero maximum, and the label keeps its last percentage.
  if (!percent.empty()) view_.SetPercentText(bar, percent);
}

void MainWindowPresenter::SetLogPanelVisible(bool visible) {
  log_visible_ = visible;
  // The kTollink log panel is shorter, which leaves room for the server panel below it.
  view_.SetLogPanel(visible, {kLogPanelTop, ctx_.config.IsTollink() ? kTollinkLogPanelHeight : kTollexLogPanelHeight});
  view_.SetWindowSize(kWindowWidth, visible ? kWindowHeightWithLog : kWindowHeight);
}

void MainWindowPresenter::OnProgressImageDoubleClick() {
  try {
    const bool show = !log_visible_;
    // In the launcher the settings panel lives only while the log panel is open.
    if (ctx_.config.IsTollink() && !show && server_visible_) {
      server_visible_ = false;
      view_.SetServerPanelVisible(false);
    }
    SetLogPanelVisible(show);
  } catch (const std::exception& error) {
    LogCaught("imgProgressDblClick", error);
  }
}

void MainWindowPresenter::OnNowLabelDoubleClick() {
  try {
    // With no configuration file nothing is opened and nothing is logged.
    if (ctx_.files.FileExists(ctx_.config.ConfigFilePath)) OpenWithShell(ctx_.config.ConfigFilePath);
  } catch (const std::exception& error) {
    LogCaught("lblNowDblClick", error);
  }
}

void MainWindowPresenter::OnFileLabelDoubleClick() {
  try {
    // In kTollink the label toggles the server panel and opens no folder; the panel opens only
    // while the log panel is visible.
    if (ctx_.config.IsTollink()) {
      if (server_visible_) {
        server_visible_ = false;
        view_.SetServerPanelVisible(false);
      } else if (log_visible_) {
        server_visible_ = true;
        view_.SetServerPanelVisible(true);
      }
      return;
    }
    // Without a log folder set in the log writer, a fixed folder named after
    // LogWriter::kLogProgramName is used.
    const std::string folder = ctx_.log.LogFolder().empty()
                                   ? "C:\\Morvalen\\Update\\Log\\" + std::string(common::LogWriter::kLogProgramName) + "\\"
                                   : ctx_.log.LogFolder();
    if (ctx_.files.DirectoryExists(folder)) OpenWithShell(folder);
  } catch (const std::exception& error) {
    LogCaught("lblFileDblClick", error);
  }
}

void MainWindowPresenter::OpenWithShell(std::string_view path) {
  // Opened with no arguments or working directory, owned by the window's handle.
  ctx_.shell.Open({.file = std::string(path), .arguments = {}, .directory = {}, .owner = view_.Handle()});
}

void MainWindowPresenter::WriteSwitch(std::string_view key, bool checked, bool& setting, std::string_view handler) {
  try {
    // Writes "1" or "0" under the UpdateInfo section of the configuration file.
    ctx_.ini.IniWrite(ctx_.config.ConfigFilePath, kUpdateInfo, key, checked ? "1" : "0");
    // Set only after the write succeeded, so a failed write leaves the setting in memory
    // unchanged.
    setting = checked;
  } catch (const std::exception& error) {
    LogCaught(handler, error);
  }
}

void MainWindowPresenter::OnMessageCheckClick(bool checked) {
  WriteSwitch("MessageOutput", checked, ctx_.config.MessageOutput, "cbMessageClick");
}

void MainWindowPresenter::OnReExecuteCheckClick(bool checked) {
  WriteSwitch("ReExecute", checked, ctx_.config.ReExecute, "cbReExecuteClick");
}

void MainWindowPresenter::OnClose() {
  // Without a handler, closing does nothing more.
  if (on_close_) on_close_();
}

void MainWindowPresenter::LogCaught(std::string_view handler, const std::exception& error) {
  // Logged with socket 0, the function name "uClient." plus the handler name, and result "-1".
  ctx_.log.LogFileWrite(0, "E1", "uClient." + std::string(handler), common::ExceptionText(error), "-1");
}

}  // namespace morvalen::client
