#pragma once
// A main window that records what the run asked of it, for tests, as the
// window composes it. Called on
// the main thread only; read it after the loop has stopped.
#include <functional>
#include <string>
#include <vector>

#include "client/main_window_presenter.h"
#include "client/run_presenter.h"
#include "platform/clock.h"
#include "platform/text_codec.h"

namespace morvalen::client::testing {

class RecordingPresenter final : public RunPresenter {
 public:
  // UTF-8 forms of the texts shown (the run gives ANSI code-page bytes).
  std::vector<std::string> steps, log_lines, file_paths, errors, questions;
  bool answer_yes = true;
  bool minimised = false;
  int shown_normal = 0, closed = 0, finished = 0, restarts = 0;
  // How often the restart was asked for when the run first ended (-1: it has not ended).
  int restarts_at_end = -1;
  std::int64_t bars[2][2] = {};  // [bar][max, position]
  platform::LocalDateTime now{};  // the time of the log lines
  // Called when the run has finished or the window was closed.
  std::function<void()> on_end;
  // Called when the window is brought up (ShowNormal).
  std::function<void()> on_shown;
  // Called while a question is open, before it is answered.
  std::function<void()> on_question;

  void ShowStep(int index, std::string_view text) override {
    steps.push_back(platform::AnsiToUtf8(StepText(index, text)));
  }
  void ShowLogLine(std::int64_t socket_handle, std::string_view log_type, std::string_view message) override {
    if (std::optional<std::string> line = LogPanelLine(socket_handle, log_type, now, message))
      log_lines.push_back(platform::AnsiToUtf8(*line));
  }
  void SetProgressBar(ProgressBarId bar, std::int64_t max, std::int64_t position) override {
    bars[static_cast<int>(bar)][0] = max;
    bars[static_cast<int>(bar)][1] = position;
  }
  void SetLabel(ProgressLabel, std::string_view) override {}
  void SetFilePath(std::string_view text) override { file_paths.push_back(platform::AnsiToUtf8(text)); }
  bool AskYesNo(std::string_view text) override {
    questions.push_back(platform::AnsiToUtf8(text));
    if (on_question) on_question();
    return answer_yes;
  }
  void ShowError(std::string_view text) override {
    errors.push_back(platform::AnsiToUtf8(text));
    Ended();
  }
  bool IsMinimised() override { return minimised; }
  void ShowNormal() override {
    ++shown_normal;
    if (on_shown) on_shown();
  }
  void CloseWindow() override {
    ++closed;
    Ended();
  }
  void RestartEndedPrograms() override { ++restarts; }
  void RunFinished() override {
    ++finished;
    Ended();
  }

  void Ended() {
    if (restarts_at_end < 0) restarts_at_end = restarts;
    if (on_end) on_end();
  }

  bool HasLog(std::string_view part) const {
    for (const std::string& line : log_lines)
      if (line.find(part) != std::string::npos) return true;
    return false;
  }
};

}  // namespace morvalen::client::testing
