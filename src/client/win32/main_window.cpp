/*
 * Builds and drives the main window. Create registers the panel, picture, progress-bar and window
 * classes, makes a hidden top-level window centred on the screen, then CreateControls lays out
 * pnlMain with its painted labels, progress bars and edits, plus the log panel and the optional
 * server panel. OnMessage paints the background, colours child controls through style_, turns
 * command notifications into MainWindowEvents calls and raises OnClose at most once. The
 * MainWindowView setters write text and progress into the controls. Log lines wait in early_log_
 * until SetLogPanel first shows the log, when mLog is made and filled with them.
 */
#include "client/win32/main_window.h"

#include <commctrl.h>

#include <climits>
#include <string>

#include "client/win32/main_window_ids.h"
#include "client/win32/pictures.h"
#include "platform/win32/wide_text.h"
#include "ui/win32/child_window.h"
#include "ui/win32/painted_label.h"
#include "ui/win32/panel_window.h"
#include "ui/win32/progress_bar.h"

namespace morvalen::client::win32 {
namespace {

using platform::win32::AnsiToWide;
using platform::win32::Utf8ToWide;
using ui::win32::CreateChild;
using ui::win32::CreatePaintedLabel;
using ui::win32::CreatePanel;
using ui::win32::CreateProgressBar;
using ui::win32::Detach;
using ui::win32::Place;
using ui::win32::RegisterPanelClass;
using ui::win32::RegisterProgressBarClass;
using ui::win32::RegisterWindowClass;
using ui::win32::Surface;

constexpr wchar_t kWindowClass[] = L"TfrmClient";
// Outer window size in pixels, used both for centring and as CreateWindowExW's width and height.
constexpr int kDesignedWidth = 475, kDesignedHeight = 194;

// Designed places, relative to each control's panel. pnlLogo, pnlDownLoad
// and the download rows are places inside pnlMain, not windows: they have no
// look or behaviour of their own, and every child window lengthens the start
// (it is created, erased and painted apart from the rest).
constexpr RECT kMainPlace{5, 5, 5 + 449, 5 + 150};
constexpr POINT kLogo{8, 20};                                     // 107 x 109
// Row origins inside pnlMain: each row's controls are placed by offsets from these, e.g. the [전체]
// bar at kAllRow plus (0, 21) lands at (130, 56).
constexpr POINT kProgressRow{130, 12}, kAllRow{130, 12 + 23},   // pnlDownLoad at 130, 12;
    kNowRow{130, 12 + 65}, kFileRow{130, 12 + 108};             // rows 305 wide
constexpr int kServerTop = 296;  // bottom-aligned in the designed client area of 341: 341 - 5 - 40
// The hints come a quarter second after the window: well after its first
// painting, so that the start does not wait for them, and well before a
// pointer resting on a control (half a second) asks for one.
constexpr UINT_PTR kHintTimer = 1;
constexpr UINT kHintDelayMs = 250;

// Offsets a designed place by a row or logo origin before building the rectangle with the plain
// Place.
RECT Place(POINT origin, int x, int y, int width, int height) {
  return Place(origin.x + x, origin.y + y, width, height);
}

}  // namespace

std::unique_ptr<Win32MainWindow> Win32MainWindow::Create(HINSTANCE instance, bool with_server_panel) {
  // Key{} is only reachable from inside the class, so this is the one place a view is constructed.
  auto view = std::make_unique<Win32MainWindow>(Key{});
  // The panel class must exist before CreateControls makes pnlMain. It also keeps a pointer to
  // this view's style_ for painting every panel. On any failure the view is dropped and nullptr
  // returned.
  if (!RegisterPanelClass(instance, view->style_) || !RegisterPictureClass(instance) ||
      !RegisterProgressBarClass(instance))
    return nullptr;
  // The class keeps its icons for the life of the process.
  static const platform::win32::UniqueIcon large(CreateProgramIcon(::GetSystemMetrics(SM_CXICON)));
  // Function-local statics: the icons are made on the first Create only and reused by later calls.
  // A failed large icon falls back to the stock application icon.
  static const platform::win32::UniqueIcon small(CreateProgramIcon(::GetSystemMetrics(SM_CXSMICON)));
  // No background brush, so every erase comes to WM_ERASEBKGND in OnMessage.
  if (!RegisterWindowClass(instance, {.name = kWindowClass,
                                      .procedure = &ui::win32::WindowProcedure<Win32MainWindow>,
                                      .icon = large ? large.get() : ::LoadIconW(nullptr, IDI_APPLICATION),
                                      .small_icon = small.get(),
                                      .background = nullptr /* painted in the window colour */}))
    return nullptr;
  // Centred on the primary screen: on a 1920-pixel-wide screen x = (1920 - 475) / 2 = 722.
  const int x = (::GetSystemMetrics(SM_CXSCREEN) - kDesignedWidth) / 2;
  const int y = (::GetSystemMetrics(SM_CYSCREEN) - kDesignedHeight) / 2;
  // Single border, stay on top, only the system menu's close button.
  HWND window = ::CreateWindowExW(WS_EX_TOPMOST, kWindowClass, L"", WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN, x,
                                  y, kDesignedWidth, kDesignedHeight, nullptr, nullptr, instance, view.get());
  // Without WS_VISIBLE the window stays hidden until ShowAtStart or ShowNormalInFront.
  if (!window) return nullptr;
  // Controls need window_ as their parent, so this runs only after CreateWindowExW has returned a
  // window.
  view->CreateControls(with_server_panel);
  ::SetTimer(window, kHintTimer, kHintDelayMs, nullptr);
  // The hint timer fires once: the WM_TIMER case kills it before showing the hints.
  return view;
}

Win32MainWindow::~Win32MainWindow() {
  // window_ is cleared in WM_DESTROY, so a window already destroyed is not destroyed again here.
  if (window_) {
    Detach(window_);
    // Set so that any WM_CLOSE arriving during destruction does not raise OnClose.
    closing_ = true;
    ::DestroyWindow(window_);
  }
}

bool Win32MainWindow::OnMessage(UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result) {
  switch (message) {
    // The class has no background brush, so the whole client area is filled here in the window
    // colour.
    case WM_ERASEBKGND: {
      RECT area;
      ::GetClientRect(window_, &area);
      ::FillRect(reinterpret_cast<HDC>(wparam), &area, style_.Brush(Surface::kWindow));
      // Nonzero tells the system the background is erased.
      result = 1;
      return true;
    }
    case WM_COMMAND:
      OnCommand(LOWORD(wparam), HIWORD(wparam), reinterpret_cast<HWND>(lparam));
      return true;
    case WM_TIMER:
      // Other timers go to the default handling.
      if (wparam != kHintTimer) return false;
      ::KillTimer(window_, kHintTimer);
      // The hints are created only now, so the first painting does not wait for them.
      hints_.Show(style_.UiFont());
      return true;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORBTN:
      // Every child that asks, edits, buttons and the panel-forwarded labels alike, gets its
      // colours from OnColour.
      result = OnColour(reinterpret_cast<HDC>(wparam), reinterpret_cast<HWND>(lparam));
      return true;
    case WM_CLOSE:
      // closing_ makes OnClose fire once, whether the close came from the user, Close() or a
      // repeat WM_CLOSE.
      if (!closing_) {
        closing_ = true;
        if (events_) events_->OnClose();
      }
      ::DestroyWindow(window_);
      return true;
    case WM_DESTROY:
      // Clearing window_ marks the window gone for the destructor and the setters that test it;
      // PostQuitMessage ends the message loop.
      window_ = nullptr;
      ::PostQuitMessage(0);
      return true;
    default:
      return false;
  }
}

// The rows' labels are painted by pnlMain (see painted_label.h).
HWND Win32MainWindow::AddLabel(const wchar_t* text, DWORD style, int id, RECT place) {
  // Labels go into pnlMain with the UI font, which the label keeps for its panel's painting.
  return CreatePaintedLabel(controls_.pnlMain, id, text, style, place, style_.UiFont());
}

void Win32MainWindow::AddHint(HWND control, const std::wstring& hint) { hints_.Add(window_, control, hint); }

void Win32MainWindow::CreateControls(bool with_server_panel) {
  Controls& c = controls_;
  // The logo mark and emblem are pictures drawn by pnlMain's paint, stacked at kLogo: 27 pixels of
  // mark, then 82 of emblem.
  const HFONT font = style_.UiFont();
  // Image2 and Image1, the logo, are painted by pnlMain.
  c.pnlMain = CreatePanel(window_, kPnlMain, kMainPlace,
                          {.flat_border = true,
                           .pictures = {{Place(kLogo, 0, 0, 107, 27), DrawLogoMark},
                                        {Place(kLogo, 0, 27, 107, 82), DrawLogoEmblem}}},
                          true);
  // The rows need pnlMain as their parent, so they come after it.
  CreateDownloadRows();

  // Zero-size focus holder, and the two switches, which stay hidden (their
  // panels pnlMessage and pnlReExecute are never shown).
  c.edtFocus = CreateChild(window_, L"EDIT", L"", WS_VISIBLE, kEdtFocus, Place(0, 0, 0, 0), font);
  // No WS_VISIBLE, so the two checkboxes stay hidden; their state still reaches events through
  // BN_CLICKED.
  c.cbMessage = CreateChild(c.pnlMain, L"BUTTON", Utf8ToWide("알림").c_str(), BS_AUTOCHECKBOX, kCbMessage,
                            Place(300, 2, 42, 16), font);
  c.cbReExecute = CreateChild(c.pnlMain, L"BUTTON", Utf8ToWide("재실행").c_str(), BS_AUTOCHECKBOX, kCbReExecute,
                              Place(345, 2, 55, 16), font);
  // Hints attached to the hidden checkboxes.
  AddHint(c.cbMessage, Utf8ToWide("업데이트 완료 후 결과 메시지 출력"));
  AddHint(c.cbReExecute, Utf8ToWide("업데이트 완료 후 강제종료 된 프로그램 재실행"));

  // The log panel starts hidden; its place and visibility come from SetLogPanel, and mLog inside
  // it is made later.
  c.pnlLog = CreatePanel(window_, kPnlLog, Place(5, 155, 449, 176), {.flat_border = true}, false);

  // pnlServer stays nullptr without a server panel, which SetServerPanelVisible and ServerPanel
  // rely on.
  if (with_server_panel) c.pnlServer = CreatePanel(window_, kPnlServer, Place(5, kServerTop, 449, 40),
                                                   {.flat_border = true}, false);
  // lblFile is never a visible window, so its hint is tied to its place rather than to the
  // control; the text depends on what a double-click opens.
  hints_.AddAtPlace(window_, c.lblFile,
                    Utf8ToWide(with_server_panel ? "더블 클릭 시 연결 정보 설정창 활성화" : "더블 클릭 시 로그 폴더 열기"));
}

// The four rows of pnlDownLoad: pnlProgress, pnlProgressBar_All,
// pnlProgressBar_Now and pnlProgress_File.
void Win32MainWindow::CreateDownloadRows() {
  Controls& c = controls_;
  const HWND panel = c.pnlMain;
  const HFONT font = style_.UiFont();
  // SS_CENTERIMAGE makes painted labels single-line and vertically centred; SS_NOPREFIX keeps '&'
  // literal (see DrawFlags in painted_label.cpp).
  const DWORD label = SS_CENTERIMAGE | SS_NOPREFIX;
  // Read-only edits display progress text; AUTOHSCROLL lets a long path scroll instead of being
  // cut.
  const DWORD edit = WS_VISIBLE | ES_READONLY | ES_AUTOHSCROLL;

  c.imgProgress = CreateProgressPicture(panel, kImgProgress, Place(kProgressRow, 0, 0, 26, 18));
  c.edtProgress = CreateChild(panel, L"EDIT", L"", edit, kEdtProgress, Place(kProgressRow, 30, 2, 275, 16), font);
  // Registered with empty text; SetStepText supplies the hint later.
  AddHint(c.edtProgress, L"");

  c.lblAll = AddLabel(Utf8ToWide("[전체]").c_str(), label, kLblAll, Place(kAllRow, 0, 0, 44, 18));
  c.lblAll_Percent = AddLabel(L"", label, kLblAllPercent, Place(kAllRow, 46, 0, 60, 18));
  c.lblAll_Size = AddLabel(L"", label | SS_RIGHT, kLblAllSize, Place(kAllRow, 108, 0, 197, 18));
  // Bars sit 21 pixels below their row's labels and span the row's full 305-pixel width.
  c.ProgressBar_All = CreateProgressBar(panel, kProgressBarAll, Place(kAllRow, 0, 21, 305, 15));

  // SS_NOTIFY makes this label answer double-clicks through NotifyingLabelAt.
  c.lblNow = AddLabel(Utf8ToWide("[현재]").c_str(), label | SS_NOTIFY, kLblNow, Place(kNowRow, 0, 0, 44, 18));
  c.lblNow_Percent = AddLabel(L"", label, kLblNowPercent, Place(kNowRow, 46, 0, 60, 18));
  // Never shown: its count is kept, not drawn.
  c.lblFileCount = CreateChild(panel, L"STATIC", L"", SS_CENTERIMAGE, kLblFileCount, Place(kNowRow, 108, 0, 60, 18),
                               font);
  // Shares its place with the hidden lblFileCount; only this label is painted.
  c.lblNow_Size = AddLabel(L"", label | SS_RIGHT, kLblNowSize, Place(kNowRow, 108, 0, 197, 18));
  c.ProgressBar_Now = CreateProgressBar(panel, kProgressBarNow, Place(kNowRow, 0, 21, 305, 15));
  hints_.AddAtPlace(window_, c.lblNow, Utf8ToWide("더블 클릭 시 ini 파일 열기"));

  // Also notifying: its double-click goes to OnFileLabelDoubleClick.
  c.lblFile = AddLabel(Utf8ToWide("[파일]").c_str(), label | SS_NOTIFY, kLblFile, Place(kFileRow, 0, 0, 44, 18));
  // ES_RIGHT keeps the end of a long path, the file name, in view.
  c.edtFilePath = CreateChild(panel, L"EDIT", L"", edit | ES_RIGHT, kEdtFilePath, Place(kFileRow, 46, 2, 259, 16),
                              font);
}

// The log memo mLog is made when its panel first opens, with every line so
// far: a multi-line edit box is among the dearest controls to make, and most
// runs never open the log.
bool Win32MainWindow::CreateLogMemo() {
  Controls& c = controls_;
  c.mLog = CreateChild(c.pnlLog, L"EDIT", L"",
                       WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL |
                           ES_AUTOHSCROLL,
                       kMLog, Place(2, 2, 445, 172), style_.LogFont());
  // On failure mLog stays nullptr, so lines keep going to early_log_ and the next show tries
  // again.
  if (!c.mLog) return false;
  ::SendMessageW(c.mLog, EM_SETLIMITTEXT, 0, 0);  // trimmed by lines (TrimLogMemo), not by a limit
  std::wstring text;
  // Lines are joined with CRLF, the edit control's line break, with none before the first.
  // Example: "a" and "b" give "a\r\nb".
  for (const std::wstring& line : early_log_) text += (text.empty() ? L"" : L"\r\n") + line;
  ::SetWindowTextW(c.mLog, text.c_str());
  // The buffer held at most kLogMemoLines lines, so the memo starts within the trim limit.
  memo_lines_ = early_log_.size();
  // Assigning an empty deque also drops the buffered strings.
  early_log_ = {};
  return true;
}

void Win32MainWindow::TrimLogMemo() {
  // Trimming waits for a tenth over the limit so it runs once per 500 appends, not on every line:
  // nothing happens up to 5500 lines.
  if (memo_lines_ <= kLogMemoLines + kLogMemoLines / 10) return;
  // At 5501 lines, dropped = 501, leaving exactly kLogMemoLines.
  const std::size_t dropped = memo_lines_ - kLogMemoLines;
  // EM_LINEINDEX gives the character offset where line `dropped` starts, the end of the text to
  // cut.
  const LRESULT end = ::SendMessageW(controls_.mLog, EM_LINEINDEX, static_cast<WPARAM>(dropped), 0);
  // -1 means that line does not exist and 0 would cut nothing; either way the memo is left as it
  // is.
  if (end <= 0) return;
  ::SendMessageW(controls_.mLog, EM_SETSEL, 0, end);
  ::SendMessageW(controls_.mLog, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(L""));
  memo_lines_ -= dropped;
  // Replacing the selection moves the caret to the top, so the view is returned to the newest
  // line.
  ScrollLogToEnd();
}

// Moves the caret after the last line and scrolls it into view.
void Win32MainWindow::ScrollLogToEnd() {
  // Selecting the empty range at the end puts the caret after the last character.
  const int length = ::GetWindowTextLengthW(controls_.mLog);
  ::SendMessageW(controls_.mLog, EM_SETSEL, static_cast<WPARAM>(length), static_cast<LPARAM>(length));
  ::SendMessageW(controls_.mLog, EM_SCROLLCARET, 0, 0);
}

void Win32MainWindow::OnCommand(int id, int code, HWND control) {
  // Without a listener every command is ignored.
  if (!events_) return;
  // STN_DBLCLK comes from the progress picture and from the notifying labels, whose panel
  // synthesises it.
  if (code == STN_DBLCLK) {
    if (id == kImgProgress) events_->OnProgressImageDoubleClick();
    if (id == kLblNow) events_->OnNowLabelDoubleClick();
    if (id == kLblFile) events_->OnFileLabelDoubleClick();
  } else if (code == BN_CLICKED && (id == kCbMessage || id == kCbReExecute)) {
    // An auto-checkbox has already toggled when BN_CLICKED arrives, so this reads the new state.
    const bool checked = ::SendMessageW(control, BM_GETCHECK, 0, 0) == BST_CHECKED;
    if (id == kCbMessage) events_->OnMessageCheckClick(checked);
    else events_->OnReExecuteCheckClick(checked);
  }
}

LRESULT Win32MainWindow::OnColour(HDC dc, HWND control) {
  // Only mLog uses the log colours; every other child, including labels painted through pnlMain,
  // gets the panel colours.
  return style_.Colour(dc, control == controls_.mLog ? Surface::kLog : Surface::kPanel);
}

HWND Win32MainWindow::Bar(ProgressBar bar) const {
  return bar == ProgressBar::kAll ? controls_.ProgressBar_All : controls_.ProgressBar_Now;
}

// The control counts in int; larger totals (byte counts) are scaled down.
void Win32MainWindow::PlaceBar(ProgressBar bar) {
  // Index 0 holds the [전체] bar's values, 1 the [현재] bar's, as in max_ and position_.
  const int i = bar == ProgressBar::kAll ? 0 : 1;
  // Negative maximums count as 0, and the position is clamped to [0, max].
  const std::int64_t max = max_[i] < 0 ? 0 : max_[i];
  std::int64_t position = position_[i] < 0 ? 0 : (position_[i] > max ? max : position_[i]);
  std::int64_t range = max;
  // Totals beyond INT_MAX are mapped onto 0..1,000,000: max 5,000,000,000 with position
  // 2,500,000,000 gives range 1,000,000 and position 500,000.
  if (max > INT_MAX) {
    range = 1'000'000;
    position = static_cast<std::int64_t>(static_cast<double>(position) / static_cast<double>(max) * 1'000'000.0);
  }
  ::SendMessageW(Bar(bar), PBM_SETRANGE32, 0, static_cast<LPARAM>(range));
  ::SendMessageW(Bar(bar), PBM_SETPOS, static_cast<WPARAM>(position), 0);
}

void Win32MainWindow::ShowAtStart() {
  // A window hidden through HideMinimised before the start stays hidden.
  if (window_ && !minimised_) {
    ::ShowWindow(window_, SW_SHOWNORMAL);
    ::UpdateWindow(window_);
  }
}

platform::WindowHandle Win32MainWindow::Handle() const { return reinterpret_cast<platform::WindowHandle>(window_); }

// Caption, step, size, path and log text arrive in the ANSI code page and are widened with
// AnsiToWide.
void Win32MainWindow::SetCaption(std::string_view caption) { ::SetWindowTextW(window_, AnsiToWide(caption).c_str()); }

void Win32MainWindow::SetStepText(std::string_view text, std::string_view hint) {
  ::SetWindowTextW(controls_.edtProgress, AnsiToWide(text).c_str());
  // The hint on edtProgress follows the step text.
  hints_.SetText(controls_.edtProgress, AnsiToWide(hint));
}

void Win32MainWindow::SetProgressMax(ProgressBar bar, std::int64_t max) {
  // Only the maximum changes; PlaceBar reapplies it with the stored position, re-scaling both.
  max_[bar == ProgressBar::kAll ? 0 : 1] = max;
  PlaceBar(bar);
}

void Win32MainWindow::SetProgressPosition(ProgressBar bar, std::int64_t position) {
  position_[bar == ProgressBar::kAll ? 0 : 1] = position;
  PlaceBar(bar);
}

void Win32MainWindow::SetPercentText(ProgressBar bar, std::string_view text) {
  // Each setter picks the [전체] or [현재] label by bar; kNow covers any value but kAll.
  HWND label = bar == ProgressBar::kAll ? controls_.lblAll_Percent : controls_.lblNow_Percent;
  ::SetWindowTextW(label, AnsiToWide(text).c_str());
}

void Win32MainWindow::SetSizeText(ProgressBar bar, std::string_view text) {
  HWND label = bar == ProgressBar::kAll ? controls_.lblAll_Size : controls_.lblNow_Size;
  ::SetWindowTextW(label, AnsiToWide(text).c_str());
}

void Win32MainWindow::SetFileCountText(std::string_view text) {
  ::SetWindowTextW(controls_.lblFileCount, AnsiToWide(text).c_str());
}

void Win32MainWindow::SetFilePathText(std::string_view text) {
  ::SetWindowTextW(controls_.edtFilePath, AnsiToWide(text).c_str());
}

void Win32MainWindow::AppendLogLine(std::string_view line) {
  HWND memo = controls_.mLog;
  if (!memo) {
    early_log_.push_back(AnsiToWide(line));
    // Before mLog exists only the newest kLogMemoLines lines are kept, oldest dropped first.
    if (early_log_.size() > kLogMemoLines) early_log_.pop_front();
    return;
  }
  const int length = ::GetWindowTextLengthW(memo);
  // A line break goes before the new line only when the memo already has text, matching
  // CreateLogMemo's join.
  const std::wstring text = (length > 0 ? L"\r\n" : L"") + AnsiToWide(line);
  ::SendMessageW(memo, EM_SETSEL, static_cast<WPARAM>(length), static_cast<LPARAM>(length));
  ::SendMessageW(memo, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
  // memo_lines_ counts appended lines for TrimLogMemo, which may cut the memo right after.
  ++memo_lines_;
  TrimLogMemo();
}

void Win32MainWindow::SetLogPanel(bool visible, PanelPlace place) {
  // Short-circuit: the memo is made only when the panel is first shown and none exists, and
  // first_open is true only if that succeeds.
  const bool first_open = visible && !controls_.mLog && CreateLogMemo();
  ::SetWindowPos(controls_.pnlLog, nullptr, kMainPlace.left, place.top, kMainPlace.right - kMainPlace.left,
                 place.height, SWP_NOZORDER | SWP_NOACTIVATE);
  // The memo fills the panel less a 2-pixel margin on each side: 449 wide gives 445.
  if (controls_.mLog)
    ::SetWindowPos(controls_.mLog, nullptr, 2, 2, kMainPlace.right - kMainPlace.left - 4, place.height - 4,
                   SWP_NOZORDER | SWP_NOACTIVATE);
  // A fresh memo shows its text from the top, so it is scrolled to the newest line once.
  if (first_open) ScrollLogToEnd();  // the newest line in view, as appending keeps it
  ::ShowWindow(controls_.pnlLog, visible ? SW_SHOWNA : SW_HIDE);
}

void Win32MainWindow::SetServerPanelVisible(bool visible) {
  // Ignored when the window was made without the server panel.
  if (controls_.pnlServer) ::ShowWindow(controls_.pnlServer, visible ? SW_SHOWNA : SW_HIDE);
}

void Win32MainWindow::SetMessageCheck(bool checked) {
  // BM_SETCHECK raises no click, so loading the state writes nothing back.
  ::SendMessageW(controls_.cbMessage, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

// Same as SetMessageCheck: setting the state raises no click.
void Win32MainWindow::SetReExecuteCheck(bool checked) {
  ::SendMessageW(controls_.cbReExecute, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

void Win32MainWindow::SetWindowSize(int width, int height) {
  ::SetWindowPos(window_, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32MainWindow::HideMinimised() {
  // minimised_ records that the window was hidden rather than iconic, for IsMinimised and
  // ShowAtStart.
  minimised_ = true;
  ::ShowWindow(window_, SW_HIDE);
}

void Win32MainWindow::ShowNormalInFront() {
  // Clears the hidden state so IsMinimised answers from the window alone.
  minimised_ = false;
  ::ShowWindow(window_, SW_SHOWNORMAL);
  ::SetForegroundWindow(window_);
}

// True either when hidden by HideMinimised or when the window is iconic.
bool Win32MainWindow::IsMinimised() const { return minimised_ || ::IsIconic(window_); }

void Win32MainWindow::Close() {
  // Posted, not sent, so the close runs in the message loop through WM_CLOSE, raising OnClose once
  // before the window is destroyed.
  if (window_) ::PostMessageW(window_, WM_CLOSE, 0, 0);
}

}  // namespace morvalen::client::win32
