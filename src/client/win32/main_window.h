#pragma once
// The Win32 main window TfrmClient: creates the controls of the designed
// layout, draws them in the dark style, carries out what the presenter asks
// and forwards the user's actions as events. It decides nothing.
#include <windows.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "client/main_window_view.h"
#include "ui/win32/dark_style.h"
#include "ui/win32/hints.h"
#include "ui/win32/window_class.h"

namespace morvalen::client::win32 {

// The log memo keeps the newest this many lines: a run of a script with a
// million deletion items logs a million lines, and a technician reads the
// last ones; the daily log keeps them all.
inline constexpr std::size_t kLogMemoLines = 5000;

class Win32MainWindow final : public MainWindowView {
 public:
  // Creates the window hidden, centred on the screen; with_server_panel adds
  // the launcher's (invisible) settings panel. nullptr when the window cannot
  // be created.
  static std::unique_ptr<Win32MainWindow> Create(HINSTANCE instance, bool with_server_panel);
  // Use Create; the key keeps construction there.
  struct Key {};
  explicit Win32MainWindow(Key) {}
  ~Win32MainWindow() override;
  Win32MainWindow(const Win32MainWindow&) = delete;
  Win32MainWindow& operator=(const Win32MainWindow&) = delete;

  void SetEvents(MainWindowEvents* events) { events_ = events; }
  HWND Window() const { return window_; }
  // The settings panel's container (Tollink), or nullptr.
  HWND ServerPanel() const { return controls_.pnlServer; }
  const ui::win32::DarkStyle& Style() const { return style_; }
  // Shows the window as created, unless it was asked to start hidden.
  void ShowAtStart();

  // MainWindowView
  platform::WindowHandle Handle() const override;
  void SetCaption(std::string_view caption) override;
  void SetStepText(std::string_view text, std::string_view hint) override;
  void SetProgressMax(ProgressBar bar, std::int64_t max) override;
  void SetProgressPosition(ProgressBar bar, std::int64_t position) override;
  void SetPercentText(ProgressBar bar, std::string_view text) override;
  void SetSizeText(ProgressBar bar, std::string_view text) override;
  void SetFileCountText(std::string_view text) override;
  void SetFilePathText(std::string_view text) override;
  void AppendLogLine(std::string_view line) override;
  void SetLogPanel(bool visible, PanelPlace place) override;
  void SetServerPanelVisible(bool visible) override;
  void SetMessageCheck(bool checked) override;
  void SetReExecuteCheck(bool checked) override;
  void SetWindowSize(int width, int height) override;
  void HideMinimised() override;
  void ShowNormalInFront() override;
  bool IsMinimised() const override;
  void Close() override;

 private:
  struct Controls {
    HWND pnlMain = nullptr;
    HWND edtProgress = nullptr, imgProgress = nullptr;
    HWND lblAll = nullptr, lblAll_Percent = nullptr, lblAll_Size = nullptr, ProgressBar_All = nullptr;
    HWND lblNow = nullptr, lblNow_Percent = nullptr, lblFileCount = nullptr, lblNow_Size = nullptr,
         ProgressBar_Now = nullptr;
    HWND lblFile = nullptr, edtFilePath = nullptr, edtFocus = nullptr;
    HWND cbMessage = nullptr, cbReExecute = nullptr;
    HWND pnlLog = nullptr, mLog = nullptr, pnlServer = nullptr;
  };

  friend LRESULT CALLBACK ui::win32::WindowProcedure<Win32MainWindow>(HWND, UINT, WPARAM, LPARAM);
  void Attach(HWND window) { window_ = window; }
  bool OnMessage(UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result);
  void CreateControls(bool with_server_panel);
  void CreateDownloadRows();
  bool CreateLogMemo();
  void ScrollLogToEnd();
  // Drops the memo's oldest lines once it holds a tenth more than kLogMemoLines.
  void TrimLogMemo();
  HWND AddLabel(const wchar_t* text, DWORD style, int id, RECT place);
  void AddHint(HWND control, const std::wstring& hint);
  void OnCommand(int id, int code, HWND control);
  LRESULT OnColour(HDC dc, HWND control);
  HWND Bar(ProgressBar bar) const;
  void PlaceBar(ProgressBar bar);

  HWND window_ = nullptr;
  MainWindowEvents* events_ = nullptr;
  ui::win32::DarkStyle style_;
  Controls controls_;
  ui::win32::Hints hints_;
  std::deque<std::wstring> early_log_;  // the newest lines until mLog is made
  std::size_t memo_lines_ = 0;          // lines in mLog
  std::int64_t max_[2] = {0, 0}, position_[2] = {0, 0};
  bool start_hidden_ = false;
  bool minimised_ = false;  // hidden with the minimised state
  bool closing_ = false;
};

}  // namespace morvalen::client::win32
