/*
 * Each setter overwrites one public field, or one per-bar map entry, so after a run the fields
 * hold only the latest request; `AppendLogLine` alone accumulates. `HideMinimised` and
 * `ShowNormalInFront` move `shown` between states, and `IsMinimised` reads it back. `Close`
 * changes no state and only counts calls.
 */
#pragma once
// A main window held in memory: keeps what the presenter last asked for, so
// tests compare the window's state as a user would see it.
#include <map>
#include <string>
#include <vector>

#include "client/main_window_view.h"

namespace morvalen::client::testing {

class RecordingMainWindowView final : public MainWindowView {
 public:
  // `kAsCreated` holds until the presenter first hides or shows the window; the last of those two
  // calls decides the state.
  enum class Shown { kAsCreated, kHiddenMinimised, kNormalInFront };

  // A fixed handle: no platform window exists behind it.
  platform::WindowHandle handle = 0x1234;
  std::string caption, step_text, step_hint, file_path, file_count;
  // Keyed by bar, so a bar the presenter never set has no entry at all, rather than a zero.
  std::map<ProgressBar, std::int64_t> max, position;
  std::map<ProgressBar, std::string> percent, size;
  // Every appended line is kept in order, unlike the other texts, which keep only the last value
  // set.
  std::vector<std::string> log_lines;
  bool log_visible = false;
  // Holds its default until `SetLogPanel` is first called.
  PanelPlace log_place;
  bool server_visible = false;
  bool message_check = false, re_execute_check = false;
  int width = 0, height = 0;
  Shown shown = Shown::kAsCreated;
  int close_requests = 0;

  platform::WindowHandle Handle() const override { return handle; }
  void SetCaption(std::string_view text) override { caption = text; }
  void SetStepText(std::string_view text, std::string_view hint) override {
    step_text = text;
    step_hint = hint;
  }
  void SetProgressMax(ProgressBar bar, std::int64_t value) override { max[bar] = value; }
  void SetProgressPosition(ProgressBar bar, std::int64_t value) override { position[bar] = value; }
  void SetPercentText(ProgressBar bar, std::string_view text) override { percent[bar] = text; }
  void SetSizeText(ProgressBar bar, std::string_view text) override { size[bar] = text; }
  void SetFileCountText(std::string_view text) override { file_count = text; }
  void SetFilePathText(std::string_view text) override { file_path = text; }
  void AppendLogLine(std::string_view line) override { log_lines.emplace_back(line); }
  void SetLogPanel(bool visible, PanelPlace place) override {
    log_visible = visible;
    log_place = place;
  }
  void SetServerPanelVisible(bool visible) override { server_visible = visible; }
  void SetMessageCheck(bool checked) override { message_check = checked; }
  void SetReExecuteCheck(bool checked) override { re_execute_check = checked; }
  void SetWindowSize(int w, int h) override {
    width = w;
    height = h;
  }
  void HideMinimised() override { shown = Shown::kHiddenMinimised; }
  void ShowNormalInFront() override { shown = Shown::kNormalInFront; }
  // True only after `HideMinimised` with no later `ShowNormalInFront`; the as-created state counts
  // as not minimised.
  bool IsMinimised() const override { return shown == Shown::kHiddenMinimised; }
  // The window's state is untouched, so tests check how often closing was asked through
  // `close_requests`.
  void Close() override { ++close_requests; }
};

}  // namespace morvalen::client::testing
