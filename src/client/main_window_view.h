#pragma once
// What the main window of Tollex and Tollink can be asked to do, and the
// events it reports. The Win32 view draws and forwards; every decision is the
// presenter's. Texts are in the ANSI code page. All calls are made on the
// thread that owns the window.
#include <cstdint>
#include <string_view>

#include "platform/window_finder.h"

namespace morvalen::client {

// The two progress bars; the values are their tags.
enum class ProgressBar { kAll = 1, kNow = 2 };

// A panel's vertical place in the client area of the window.
struct PanelPlace {
  int top = 0;
  int height = 0;
  bool operator==(const PanelPlace&) const = default;
};

class MainWindowView {
 public:
  virtual ~MainWindowView() = default;

  virtual platform::WindowHandle Handle() const = 0;
  virtual void SetCaption(std::string_view caption) = 0;  // also the application title

  // edtProgress and its hint.
  virtual void SetStepText(std::string_view text, std::string_view hint) = 0;
  virtual void SetProgressMax(ProgressBar bar, std::int64_t max) = 0;
  virtual void SetProgressPosition(ProgressBar bar, std::int64_t position) = 0;
  virtual void SetPercentText(ProgressBar bar, std::string_view text) = 0;  // lblAll_Percent, lblNow_Percent
  virtual void SetSizeText(ProgressBar bar, std::string_view text) = 0;     // lblAll_Size, lblNow_Size
  virtual void SetFileCountText(std::string_view text) = 0;                 // lblFileCount (stays invisible)
  virtual void SetFilePathText(std::string_view text) = 0;                  // edtFilePath
  virtual void AppendLogLine(std::string_view line) = 0;                    // mLog

  // pnlLog, placed below pnlMain; pnlServer (Tollink only) at the bottom.
  virtual void SetLogPanel(bool visible, PanelPlace place) = 0;
  virtual void SetServerPanelVisible(bool visible) = 0;
  // The hidden check boxes, set without raising their click events.
  virtual void SetMessageCheck(bool checked) = 0;
  virtual void SetReExecuteCheck(bool checked) = 0;

  // Outer size of the window in pixels.
  virtual void SetWindowSize(int width, int height) = 0;
  virtual void HideMinimised() = 0;       // hidden, window state minimised
  virtual void ShowNormalInFront() = 0;   // shown, state normal, application brought to the front
  virtual bool IsMinimised() const = 0;
  // Closes the window; the close event follows.
  virtual void Close() = 0;
};

// Events the view forwards, one per user action of the window.
class MainWindowEvents {
 public:
  virtual ~MainWindowEvents() = default;
  virtual void OnProgressImageDoubleClick() = 0;  // imgProgress
  virtual void OnNowLabelDoubleClick() = 0;       // lblNow "[현재]"
  virtual void OnFileLabelDoubleClick() = 0;      // lblFile "[파일]"
  virtual void OnMessageCheckClick(bool checked) = 0;    // cbMessage
  virtual void OnReExecuteCheckClick(bool checked) = 0;  // cbReExecute
  // The window is closing (by the user, the run or Close); the process ends after it.
  virtual void OnClose() = 0;
};

}  // namespace morvalen::client
