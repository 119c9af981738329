#pragma once
// What the update run asks of the main window. The window (or a recording
// fake in tests) implements it; the run calls it on the main thread only.
#include <cstdint>
#include <string_view>

namespace morvalen::client {

enum class ProgressBarId { kAll, kNow };                // ProgressBar_All, ProgressBar_Now
enum class ProgressLabel { kAllSize, kNowSize, kFileCount };  // lblAll_Size, lblNow_Size, lblFileCount

class RunPresenter {
 public:
  virtual ~RunPresenter() = default;
  // Step `index` of the run with its text: edtProgress and its hint show
  // them as one text (StepText).
  virtual void ShowStep(int index, std::string_view text) = 0;
  // A log line of the run on the log panel mLog, with its source and time
  // (LogPanelLine); lines of type "L5" are not shown.
  virtual void ShowLogLine(std::int64_t socket_handle, std::string_view log_type, std::string_view message) = 0;
  // Byte counts of any size: the window scales what its control cannot hold.
  virtual void SetProgressBar(ProgressBarId bar, std::int64_t max, std::int64_t position) = 0;
  virtual void SetLabel(ProgressLabel label, std::string_view text) = 0;
  // edtFilePath.
  virtual void SetFilePath(std::string_view text) = 0;
  // An information box with Yes and No; true for Yes.
  virtual bool AskYesNo(std::string_view text) = 0;
  // An error box with OK.
  virtual void ShowError(std::string_view text) = 0;
  virtual bool IsMinimised() = 0;
  // Shows the window, sets it to normal and brings the application to the front.
  virtual void ShowNormal() = 0;
  // Closes the main window, which ends the program.
  virtual void CloseWindow() = 0;
  // The server confirmed the end of communication (UPDATE_CLOSE) and the
  // run's last tick came: re-execution and the result report follow here
  // (Tollex: ResultExecute when ReExecute is on, then ResultMessage;
  // Tollink: ResultMessage).
  virtual void RunFinished() = 0;
  // The run ends in any other way (a failed connection, the window closed):
  // the programs it ended (UpdateRun::EndedPrograms) are started again when
  // ReExecute is on (Tollex). Each at most once, however often it is called.
  virtual void RestartEndedPrograms() = 0;
};

}  // namespace morvalen::client
