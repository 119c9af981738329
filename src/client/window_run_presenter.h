#pragma once
// The update run's presenter on the real main window: step texts, log lines,
// progress and file path go to the window; questions and error boxes to the
// message boxes; at the end of the run the closed programs are started again
// (ResultExecute) and the result report is shown (ResultMessage), after which
// the window closes unless its log panel is open. The launcher instead
// reports only a failure, swaps in a delivered new launcher and hands over
// to Tollex.
#include <functional>
#include <memory>

#include "client/main_window_presenter.h"
#include "client/run_presenter.h"
#include "common/ini_access.h"
#include "common/log_writer.h"
#include "platform/event_loop.h"
#include "platform/file_system.h"
#include "platform/message_boxes.h"
#include "platform/shell_start.h"
#include "protocol/update_run.h"

namespace morvalen::client {

struct WindowRunContext {
  MainWindowView& view;
  MainWindowPresenter& window;
  platform::MessageBoxes& boxes;
  platform::EventLoop& loop;  // main thread: tmrMessageBoxClose
  protocol::UpdateRun& run;
  common::LogWriter& log;
  common::IniAccess& ini;
  platform::FileSystem& files;
  platform::ShellStart& shell;
  // TollinkChange: swaps in a delivered new launcher (used by the launcher's
  // report, before the hand-over). 1, or 0 after an error.
  std::function<int()> swap_launcher = {};
};

// How long the completion dialog stays before it closes itself.
inline constexpr std::chrono::milliseconds kCompletionBoxLifetime{3500};

class WindowRunPresenter final : public RunPresenter {
 public:
  explicit WindowRunPresenter(WindowRunContext context);
  ~WindowRunPresenter() override;

  // Starts again the programs ended for their update and those the server
  // asked for. 1, or 0 after an error (logged).
  int ResultExecute();
  // Shows the report (completion dialog or error box), writes the first-use
  // markers and closes the window unless the log panel is open. 1, or 0
  // after an error (logged; the window then stays).
  int ResultMessage();
  // The launcher's end of the run: a failure is logged (and, for two server
  // answers, shown) and nothing is started; otherwise the launcher swap and
  // the start of Tollex with the launcher's own arguments. Then the window
  // closes unless the log panel is open. 1, or 0 after an error (logged; the
  // window then stays).
  int LauncherResultMessage();

  // RunPresenter
  void ShowStep(int index, std::string_view text) override;
  void ShowLogLine(std::int64_t socket_handle, std::string_view log_type, std::string_view message) override;
  void SetProgressBar(ProgressBarId bar, std::int64_t max, std::int64_t position) override;
  void SetLabel(ProgressLabel label, std::string_view text) override;
  void SetFilePath(std::string_view text) override;
  bool AskYesNo(std::string_view text) override;
  void ShowError(std::string_view text) override;
  bool IsMinimised() override;
  void ShowNormal() override;
  void CloseWindow() override;
  void RunFinished() override;
  void RestartEndedPrograms() override;

 private:
  // Runs one program's end-of-run report, then closes the window unless the
  // log panel is open. 1, or 0 after an error (logged; the window stays).
  int EndOfRun(const std::function<void()>& report);
  // Starts the program at `position` of the program list (logged).
  void StartProgram(std::size_t position);
  void WriteFirstUseMarkers();
  // Logs that the run could not proceed; true in common execution, where
  // something may be shown, false at logon, where nothing is.
  bool LogUnableToProceed();
  void ReportLauncherFailure(const std::string& code);
  void ShowReport(const struct ResultReport& report);
  void ShowCompletionBox(const std::string& text);
  void tmrMessageBoxCloseTimer();

  WindowRunContext ctx_;
  std::unique_ptr<platform::Timer> tmrMessageBoxClose_;
};

}  // namespace morvalen::client
