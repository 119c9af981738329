/*
 * Implements RunPresenter over the main window presenter, its view, message boxes, shell starts,
 * the log and INI access held in the context. Steps, log lines and progress are forwarded to the
 * window presenter, and questions and errors become message boxes owned by the view's handle.
 * RunFinished takes either the launcher path (LauncherResultMessage) or the normal one (restart
 * programs, then ResultMessage). Both paths run through EndOfRun, which catches exceptions and
 * closes the window only when the log panel is hidden. The close timer created in the constructor
 * is armed around the completion box and closes it by caption.
 */
#include "client/window_run_presenter.h"

#include <exception>

#include "client/result_report.h"
#include "common/exception_text.h"
#include "common/program_arguments.h"
#include "common/text_rules.h"
#include "launcher/hand_over.h"
#include "platform/text_codec.h"

namespace morvalen::client {
namespace {

// Any value other than kAll maps to the current-file bar.
ProgressBar ToBar(ProgressBarId bar) { return bar == ProgressBarId::kAll ? ProgressBar::kAll : ProgressBar::kNow; }

// An index past the end returns a static empty string, so parallel lists of different lengths read
// as empty entries. For example, index 2 of a two-entry ProgramReExecList gives "", which never
// equals "1".
const std::string& At(const std::vector<std::string>& list, std::size_t index) {
  static const std::string kEmpty;
  return index < list.size() ? list[index] : kEmpty;
}

}  // namespace

WindowRunPresenter::WindowRunPresenter(WindowRunContext context) : ctx_(context) {
  // One timer is created per presenter. Its callback captures `this`, which is why the destructor
  // disables it.
  tmrMessageBoxClose_ = ctx_.loop.CreateTimer([this] { tmrMessageBoxCloseTimer(); });
}

WindowRunPresenter::~WindowRunPresenter() {
  if (tmrMessageBoxClose_) tmrMessageBoxClose_->SetEnabled(false);
}

void WindowRunPresenter::ShowStep(int index, std::string_view text) { ctx_.window.ProcStepDisplay(index, text); }

void WindowRunPresenter::ShowLogLine(std::int64_t socket_handle, std::string_view log_type,
                                     std::string_view message) {
  ctx_.window.ShowLogLine(socket_handle, log_type, message);
}

void WindowRunPresenter::SetProgressBar(ProgressBarId bar, std::int64_t max, std::int64_t position) {
  ctx_.window.SetProgressMax(ToBar(bar), max);
  ctx_.window.SetProgressPosition(ToBar(bar), position);
}

void WindowRunPresenter::SetLabel(ProgressLabel label, std::string_view text) {
  switch (label) {
    case ProgressLabel::kAllSize: ctx_.window.SetSizeText(ProgressBar::kAll, text); break;
    case ProgressLabel::kNowSize: ctx_.window.SetSizeText(ProgressBar::kNow, text); break;
    case ProgressLabel::kFileCount: ctx_.window.SetFileCountText(text); break;
  }
}

void WindowRunPresenter::SetFilePath(std::string_view text) { ctx_.window.SetFilePathText(text); }

// Any answer other than Yes, including a failed box, counts as no.
bool WindowRunPresenter::AskYesNo(std::string_view text) {
  return ctx_.boxes.Show({.text = std::string(text),
                          .caption = {},
                          .icon = platform::MessageBoxIcon::kInformation,
                          .buttons = platform::MessageBoxButtons::kYesNo,
                          .owner = ctx_.view.Handle()}) == platform::MessageBoxAnswer::kYes;
}

void WindowRunPresenter::ShowError(std::string_view text) {
  ctx_.boxes.Show({.text = std::string(text),
                   .caption = {},
                   .icon = platform::MessageBoxIcon::kError,
                   .buttons = platform::MessageBoxButtons::kOk,
                   .owner = ctx_.view.Handle()});
}

bool WindowRunPresenter::IsMinimised() { return ctx_.window.IsMinimised(); }

void WindowRunPresenter::ShowNormal() { ctx_.view.ShowNormalInFront(); }

void WindowRunPresenter::CloseWindow() { ctx_.window.CloseWindow(); }

void WindowRunPresenter::RunFinished() {
  // The launcher variant only reports and hands over; it never restarts programs.
  if (ctx_.run.IsTollink()) {
    LauncherResultMessage();
    return;
  }
  if (ctx_.run.config.ReExecute) ResultExecute();
  // Clearing here means a later RestartEndedPrograms, for example when the window closes, starts
  // nothing a second time.
  ctx_.run.EndedPrograms.clear();  // started again above, or not to be
  ResultMessage();
}

void WindowRunPresenter::RestartEndedPrograms() {
  try {
    std::vector<std::size_t> ended;
    // Swapping empties the member before anything starts, so a second call or an exception in the
    // loop never restarts the same list. With ReExecute off, the list is still dropped.
    ended.swap(ctx_.run.EndedPrograms);
    if (!ctx_.run.config.ReExecute) return;
    for (std::size_t position : ended) StartProgram(position);
  } catch (const std::exception& e) {
    ctx_.log.LogFileWrite(0, "E1", "uClient.ResultExecute", common::ExceptionText(e), "-1");
  }
}

int WindowRunPresenter::ResultExecute() {
  try {
    const common::UpdateConfig& config = ctx_.run.config;
    // ProgramRunningList sets the count, and the other lists are read through At.
    for (std::size_t i = 0; i < config.ProgramRunningList.size() && config.ReExecute; ++i) {
      // The code must parse and be a valid program slot before UpdateResultStatus is indexed. A
      // code of "6" with slot 6's UpdateOn set counts as updated, while an unparsable code counts
      // as not updated.
      const auto code = common::ParseInteger(common::Trim(At(config.ProgramCodeList, i)));
      const bool updated = code && protocol::IsProgramSlot(static_cast<int>(*code)) &&
                           ctx_.run.UpdateResultStatus[static_cast<std::size_t>(*code)].UpdateOn;
      const bool was_running = config.ProgramRunningList[i] == "1" && updated;
      // A program starts when it was running and was updated, or when its re-execution entry is
      // "1". A running program that was neither updated nor requested stays closed.
      if (!was_running && At(config.ProgramReExecList, i) != "1") continue;
      StartProgram(i);
    }
    return 1;
  } catch (const std::exception& e) {
    ctx_.log.LogFileWrite(0, "E1", "uClient.ResultExecute", common::ExceptionText(e), "-1");
    return 0;
  }
}

void WindowRunPresenter::StartProgram(std::size_t position) {
  const std::string& path = At(ctx_.run.config.ProgramPathList, position);
  // A missing file is logged and skipped without calling the shell.
  if (!ctx_.files.FileExists(path)) {
    ctx_.log.LogFileWrite(0, "E1", "uClient.ResultExecute", "ReExecute - File not exists, " + path, "-1");
    return;
  }
  // The shell's result is only logged as a number; it does not change the flow.
  const std::int64_t started =
      ctx_.shell.Open({.file = path, .arguments = {}, .directory = {}, .owner = ctx_.view.Handle()});
  ctx_.log.LogFileWrite(0, "L3", "uClient.ResultExecute",
                        "ReExecute - " + path + ", Result=" + std::to_string(started), "1");
}

int WindowRunPresenter::ResultMessage() {
  return EndOfRun([this] {
    // The report is composed before the markers are written. The markers are written even when no
    // box is shown.
    const ResultReport report = ComposeResultReport(ctx_.run);
    WriteFirstUseMarkers();
    // A report that trims to empty shows nothing, even with message output on.
    if (ctx_.run.config.MessageOutput && !common::Trim(report.text).empty()) ShowReport(report);
  });
}

int WindowRunPresenter::LauncherResultMessage() {
  return EndOfRun([this] {
    const common::UpdateConfig& config = ctx_.run.config;
    if (config.UpdateDefaultInfo.INIT_SYSTEM) ctx_.ini.IniWrite(config.ConfigFilePath, "UpdateInfo", "InitialSystem", "1");
    const int code = config.CurProgramCode;
    const protocol::TUpdateResultStatus& result =
        ctx_.run.UpdateResultStatus[protocol::IsProgramSlot(code) ? static_cast<std::size_t>(code) : 0];
    // After an error, neither the launcher swap nor the hand-over happens.
    if (result.UpdateError) {
      ReportLauncherFailure(result.UpdateErrorCode);
    } else {
      if (ctx_.swap_launcher) ctx_.swap_launcher();
      launcher::StartTollex(ctx_.shell, ctx_.files, config, ctx_.view.Handle());
    }
  });
}

int WindowRunPresenter::EndOfRun(const std::function<void()>& report) {
  try {
    // Only std::exception is caught. After one, 0 is returned and the window is not closed, so it
    // stays open.
    report();
    if (!ctx_.window.LogPanelVisible()) ctx_.window.CloseWindow();
    return 1;
  } catch (const std::exception& e) {
    ctx_.log.LogFileWrite(0, "E1", "uClient.ResultMessage", common::ExceptionText(e), "-1");
    return 0;
  }
}

bool WindowRunPresenter::LogUnableToProceed() {
  // The log line records which kind of start it was. Only a common start lets the caller go on to
  // show anything.
  const bool at_logon = common::IsStartExecution(ctx_.run.config);
  ctx_.log.LogFileWrite(0, "E1", "uClient.ResultMessage",
                        at_logon ? "Program Close - Unable to proceed, Start Execute"
                                 : "Program Close - Unable to proceed, Common Execute",
                        "0");
  return !at_logon;
}

void WindowRunPresenter::ReportLauncherFailure(const std::string& code) {
  // At a logon start this returns before BringUp, so the window stays as it is and nothing is
  // shown.
  if (!LogUnableToProceed()) return;
  ctx_.window.BringUp();
  // The window is brought up even when message output is off, so a failure is never left hidden in
  // a common start.
  if (!ctx_.run.config.MessageOutput) return;
  // Only these two error codes have a cause text; any other code shows no box at all.
  const char* cause = code == "CW31F"   ? "[서버 에러]\r\n- 업데이트 통신 실패          \r\n- 서버 데이터베이스 에러          "
                      : code == "CW314" ? "[설정 에러]\r\n- 업데이트 통신 실패          \r\n- 업데이트 코드 이상          "
                                        : nullptr;
  if (!cause) return;
  // The UTF-8 literals are converted to the ANSI code page before being shown.
  ShowError(platform::Utf8ToAnsi(std::string("업데이트 서버 연결에 실패하였습니다.          \r\n\r\n"
                                             "시스템 관리자에게 문의하십시오.          \r\n\r\n") +
                                 cause));
}

void WindowRunPresenter::WriteFirstUseMarkers() {
  const common::UpdateConfig& config = ctx_.run.config;
  // Each marker is written only when its flag is set; otherwise the key is left untouched.
  if (ctx_.run.UpdateDefaultInfo().INIT_UPDATE)
    ctx_.ini.IniWrite(config.ConfigFilePath, "UpdateInfo", "InitialUpdate", "1");
  if (ctx_.run.UpdateDefaultInfo().INIT_SCRIPT)
    ctx_.ini.IniWrite(config.ConfigFilePath, "UpdateInfo", "InitialScript", "1");
}

void WindowRunPresenter::ShowReport(const ResultReport& report) {
  const common::UpdateConfig& config = ctx_.run.config;
  const std::string text = WithoutTrailingBreak(report.text);
  // A failure takes precedence over the switch code and over report.shown. Its box offers only a
  // Yes button.
  if (report.update_failed || report.script_failed) {
    if (!LogUnableToProceed()) return;
    ctx_.boxes.Show({.text = FailureBoxText(text),
                     .caption = {},
                     .icon = platform::MessageBoxIcon::kError,
                     .buttons = platform::MessageBoxButtons::kYes,
                     .owner = ctx_.view.Handle()});
    return;
  }
  const int mode = config.UpdateSwitchCode;
  // Switch codes 1 to 3 suppress the completion box, and so does a report that is not marked
  // shown.
  if (mode == 1 || mode == 2 || mode == 3 || !report.shown) return;
  ShowCompletionBox(text);
}

void WindowRunPresenter::ShowCompletionBox(const std::string& text) {
  ctx_.window.BringUp();
  // The timer has to be running before Show because Show returns only when the box is dismissed or
  // closed by the timer.
  tmrMessageBoxClose_->SetInterval(kCompletionBoxLifetime);
  tmrMessageBoxClose_->SetEnabled(true);
  // No owner: the dialog is centred on the screen, not on the window.
  ctx_.boxes.Show({.text = CompletionBoxText(text),
                   .caption = CompletionBoxCaption(),
                   .icon = platform::MessageBoxIcon::kInformation,
                   .buttons = platform::MessageBoxButtons::kYes,
                   .owner = 0});
  // Disabling it afterwards keeps a timer that has not fired yet from closing a later box with the
  // same caption.
  tmrMessageBoxClose_->SetEnabled(false);
}

void WindowRunPresenter::tmrMessageBoxCloseTimer() {
  // Disabling itself first makes the timer one-shot. The box is found by caption because Show
  // returns no handle to it.
  tmrMessageBoxClose_->SetEnabled(false);
  ctx_.boxes.CloseByCaption(CompletionBoxCaption());
}

}  // namespace morvalen::client
