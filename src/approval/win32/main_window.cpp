/*
 * Shows the terminal's main form as a modal window and acts as the MainView that a MainPresenter
 * drives: the presenter sets texts, lists, looks and enabled states through the view methods, and
 * control notifications return to it through Command, Notify and OnMessage. Controls are found by
 * MainControl in controls_, which Create fills. Background colours are kept per control in
 * backgrounds_ and answered on the WM_CTLCOLOR messages with brushes cached per colour. Run opens
 * the presenter once the window exists and loops until done_, returning kLogout only after
 * CloseForLogout.
 */
#include "approval/win32/main_window.h"

#include <winsock2.h>
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <map>
#include <optional>
#include <vector>

#include "approval/main_presenter.h"
#include "approval/win32/card_reader_window.h"
#include "approval/win32/control_ids.h"
#include "approval/win32/receipt_window.h"
#include "approval/win32/terminal_look.h"
#include "platform/win32/unique_gdi.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/window_text.h"
#include "ui/win32/fonts.h"
#include "ui/win32/modal_run.h"
#include "ui/win32/typed_characters.h"
#include "ui/win32/window_class.h"

namespace morvalen::approval::win32 {

using platform::win32::AnsiToWide;
using platform::win32::SetWindowAnsiText;
using platform::win32::Utf8ToWide;
using platform::win32::WindowAnsiText;
using ui::win32::FilterTypedCharacters;
using ui::win32::RunModalThenDestroy;
using ui::win32::TypedCharacterFilter;

namespace {

constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
// Height in pixels of the drawn title band at the top of the client area.
constexpr int kBandHeight = 70;
// Background captions start at x 30 and every control column starts at x 190.
constexpr int kCaptionX = 30, kFieldX = 190;
constexpr UINT kTrayMessage = WM_MOUSEMOVE;  // the tray record's callback message
// The store name and the pending cancellations' notice stand on the title band.
constexpr COLORREF kBandBlue = RGB(42, 112, 192);
// The receipt question opens on this timer of the window: a timer comes only
// when no message and no painting waits, so the result lines are on the
// screen, and readable from outside, before the receipt window is built.
constexpr UINT_PTR kOpenReceiptTimer = 1;

// One background caption and the y of its controls' row; Paint draws it 3 pixels lower.
struct Row {
  int y;
  const char* caption;
};
// The captions of the background, each on the row of its controls.
const Row kRows[] = {{85, "거래 구분"},       {125, "카드 입력 구분"},  {165, "카드 번호"},
                     {205, "지원 영역"},      {260, "제공 인력"},       {300, "금 액"},
                     {355, "변경사유"},       {395, "기타사유란"},      {435, "원거래 승인번호"},
                     {475, "원거래 승인일자"}, {515, "결과메세지"}};

// The two system colours are read at each call, not cached; a value outside the enum falls back to
// white.
COLORREF Colour(Background background) {
  switch (background) {
    case Background::kInactive: return ::GetSysColor(COLOR_INACTIVECAPTION);
    case Background::kButtonFace: return ::GetSysColor(COLOR_BTNFACE);
    case Background::kWhite: return RGB(255, 255, 255);
    case Background::kLightGrey: return RGB(230, 230, 230);
  }
  return RGB(255, 255, 255);
}

class MainWindow final : public MainView {
 public:
  // Members are built in declaration order, so presenter_ is constructed after services_ and
  // after_login_ are set.
  MainWindow(TerminalServices& services, bool after_login)
      : services_(services), after_login_(after_login), presenter_(services, *this) {}

  MainWindowEnd Run() {
    RegisterTerminalClass(kMainClass, &ui::win32::WindowProcedure<MainWindow>);
    window_ = ::CreateWindowExW(0, kMainClass, L"", kStyle, CW_USEDEFAULT, CW_USEDEFAULT, 750, 700, nullptr, nullptr,
                                ::GetModuleHandleW(nullptr), this);
    // On a failed creation the presenter is never opened and the result is kClosed.
    if (!window_) return MainWindowEnd::kClosed;
    // Runs after the window exists but before it is brought forward and before the modal loop
    // starts.
    presenter_.Open(after_login_);
    ::SetForegroundWindow(window_);
    RunModalThenDestroy(window_, nullptr, done_);
    return end_;
  }

  // MainView
  void SetText(MainControl c, std::string_view text) override { SetWindowAnsiText(Handle(c), text); }
  std::string Text(MainControl c) override {
    HWND h = Handle(c);
    // The two drop-down lists have no editable text, so their selected item's text is read
    // instead.
    if (c == MainControl::kCare || c == MainControl::kReason) {
      int index = Selection(c);
      // No selection (-1) gives an empty string.
      if (index < 0) return {};
      int n = static_cast<int>(::SendMessageW(h, CB_GETLBTEXTLEN, index, 0));
      // One extra wide character for the terminator CB_GETLBTEXT writes; the resize then drops it.
      std::wstring text(static_cast<size_t>(n) + 1, L'\0');
      ::SendMessageW(h, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(text.data()));
      text.resize(static_cast<size_t>(n));
      return platform::win32::WideToAnsi(text);
    }
    return WindowAnsiText(h);
  }
  void SetEnabled(MainControl c, bool enabled) override {
    // The wanted state is recorded even when it is not applied, so HoldInputs can restore it.
    HWND h = Handle(c);
    wanted_[h] = enabled;
    // While held, a held control only remembers the request: SetEnabled(kAmount, true) leaves the
    // amount box disabled until HoldInputs(false) enables it.
    if (!held_ || !IsHeld(h)) ::EnableWindow(h, enabled);
  }
  void HoldInputs(bool held) override {
    // A held control that never went through SetEnabled counts as wanted enabled when released.
    held_ = held;
    for (HWND h : HeldControls()) {
      auto wanted = wanted_.find(h);
      ::EnableWindow(h, !held && (wanted == wanted_.end() || wanted->second));
    }
  }
  void SetLook(MainControl c, Background background, bool border) override {
    // Only what changes is redone: a new frame costs a control's whole
    // repaint, and a response resets a dozen looks at once.
    HWND h = Handle(c);
    const COLORREF colour = Colour(background);
    // try_emplace inserts the colour on first sight; added then forces one repaint.
    auto [look, added] = backgrounds_.try_emplace(h, colour);
    bool changed = added || look->second != colour;
    look->second = colour;
    // The two combo boxes and two buttons keep their frame; only their colour entry is updated.
    if (c != MainControl::kCare && c != MainControl::kReason && c != MainControl::kChangeAmount &&
        c != MainControl::kPay) {
      const LONG_PTR old_style = ::GetWindowLongPtrW(h, GWL_STYLE);
      // Only WS_BORDER is toggled; the other style bits are kept.
      const LONG_PTR style = border ? (old_style | WS_BORDER) : (old_style & ~static_cast<LONG_PTR>(WS_BORDER));
      if (style != old_style) {
        ::SetWindowLongPtrW(h, GWL_STYLE, style);
        ::SetWindowPos(h, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
        changed = true;
      }
    }
    // The repaint is requested only when the colour or the frame actually changed.
    if (changed) ::InvalidateRect(h, nullptr, TRUE);
  }
  void SetItems(MainControl c, const std::vector<std::string>& items) override {
    HWND h = Handle(c);
    ::SendMessageW(h, CB_RESETCONTENT, 0, 0);
    // The lists are created without CBS_SORT, so items keep the order given.
    for (const std::string& item : items) {
      std::wstring wide = AnsiToWide(item);
      ::SendMessageW(h, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide.c_str()));
    }
  }
  void Select(MainControl c, int index) override { ::SendMessageW(Handle(c), CB_SETCURSEL, index, 0); }
  int Selection(MainControl c) override {
    LRESULT index = ::SendMessageW(Handle(c), CB_GETCURSEL, 0, 0);
    // CB_ERR (no selection) becomes -1.
    return index == CB_ERR ? -1 : static_cast<int>(index);
  }
  void AddResults(const std::vector<std::string>& lines) override { ChangeResults(false, lines); }
  void ShowResults(const std::vector<std::string>& lines) override { ChangeResults(true, lines); }
  void SetPendingNotice(std::string_view text) override {
    SetWindowAnsiText(notice_, text);
    ::ShowWindow(notice_, text.empty() ? SW_HIDE : SW_SHOW);
  }
  void ShowCalendar(const platform::LocalDateTime& today) override {
    // Only year, month and day are filled; the time fields stay zero.
    SYSTEMTIME day{};
    day.wYear = static_cast<WORD>(today.year);
    day.wMonth = static_cast<WORD>(today.month);
    day.wDay = static_cast<WORD>(today.day);
    ::SendMessageW(calendar_, MCM_SETCURSEL, 0, reinterpret_cast<LPARAM>(&day));
    ::SetWindowPos(calendar_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
  }
  void HideCalendar() override { ::ShowWindow(calendar_, SW_HIDE); }
  // Runs the card reader window modally, owned by this window, with the presenter passed along.
  void OpenCardReader() override { RunCardReaderWindow(services_, window_, presenter_); }
  void OpenReceiptPrompt(const ReceiptData& receipt) override {
    // A second call before the timer fires replaces the pending receipt, and SetTimer with the
    // same id restarts the timer.
    pending_receipt_ = receipt;
    ::SetTimer(window_, kOpenReceiptTimer, USER_TIMER_MINIMUM, nullptr);
  }
  void HideToTray() override { ::ShowWindow(window_, SW_HIDE); }
  void RestoreFromTray() override {
    ::ShowWindow(window_, SW_RESTORE);
    ::ShowWindow(window_, SW_SHOW);
    ::SetForegroundWindow(window_);
  }
  void CloseForLogout() override {
    // Sets the result before the loop ends; WM_CLOSE would set kClosed instead.
    end_ = MainWindowEnd::kLogout;
    done_ = true;
  }

 private:
  friend LRESULT CALLBACK ui::win32::WindowProcedure<MainWindow>(HWND, UINT, WPARAM, LPARAM);

  // at() throws std::out_of_range for a control that Create did not register.
  HWND Handle(MainControl c) { return controls_.at(c); }
  // Every input that shapes a request: the card reader button, the
  // transaction types and the request's fields.
  std::vector<HWND> HeldControls() {
    std::vector<HWND> held;
    // The option buttons and the card reader button are not in controls_, so they are looked up by
    // id.
    for (int id : {kOption1, kOption2, kOption3, kCommand1}) held.push_back(::GetDlgItem(window_, id));
    for (MainControl c : {MainControl::kCard1, MainControl::kCard2, MainControl::kCard3, MainControl::kCard4,
                          MainControl::kCare, MainControl::kTeacher, MainControl::kAmount, MainControl::kChangeAmount,
                          MainControl::kReason, MainControl::kReasonText, MainControl::kOrgApprovalNo,
                          MainControl::kOrgAuthDate})
      held.push_back(Handle(c));
    return held;
  }
  bool IsHeld(HWND h) {
    // Rebuilds the full list on each call and searches it linearly.
    std::vector<HWND> held = HeldControls();
    return std::find(held.begin(), held.end(), h) != held.end();
  }

  // The system list box, drawn once per change rather than once per line:
  // under Wine each line given to a visible list box redoes its frame and
  // scroll bar while the operator waits.
  void ChangeResults(bool replace, const std::vector<std::string>& lines) {
    ::SendMessageW(results_, WM_SETREDRAW, FALSE, 0);
    // Without replace the lines are appended after the existing ones.
    if (replace) ::SendMessageW(results_, LB_RESETCONTENT, 0, 0);
    for (const std::string& line : lines) {
      std::wstring wide = AnsiToWide(line);
      ::SendMessageW(results_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide.c_str()));
    }
    ::SendMessageW(results_, WM_SETREDRAW, TRUE, 0);
    ::InvalidateRect(results_, nullptr, TRUE);
  }

  HWND Edit(int x, int y, int w, int id, MainControl c, DWORD style = 0) {
    // Every edit box is 24 pixels high and registered under its MainControl for Handle.
    HWND h = AddControl(window_, L"EDIT", L"", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL | style, x, y, w, 24, id);
    controls_[c] = h;
    return h;
  }
  HWND List(int x, int y, int w, int id, MainControl c) {
    // 220 is the height of the dropped-down list, not of the closed box.
    HWND h = AddControl(window_, L"COMBOBOX", L"", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, x, y, w, 220, id);
    controls_[c] = h;
    return h;
  }

  void Create() {
    const int r = kFieldX;
    // Only the first option has WS_TABSTOP | WS_GROUP, so the three options form one group
    // starting here.
    AddControl(window_, L"BUTTON", L"", WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, r, 85, 18, 20, kOption1);
    AddControl(window_, L"BUTTON", L"", BS_AUTORADIOBUTTON, r + 90, 85, 18, 20, kOption2);
    AddControl(window_, L"BUTTON", L"", BS_AUTORADIOBUTTON, r + 180, 85, 18, 20, kOption3);
    ::CheckRadioButton(window_, kOption1, kOption3, kOption1);
    // The options are one group, one Tab stop: the arrow keys choose among
    // them. The next control starts a group of its own.
    AddControl(window_, L"BUTTON", Utf8ToWide("카드리더기"), WS_TABSTOP | WS_GROUP, r, 120, 110, 28, kCommand1);
    HWND manual = AddControl(window_, L"BUTTON", Utf8ToWide("수기입력"), WS_TABSTOP, r + 120, 120, 110, 28, kCommand2);
    ::EnableWindow(manual, FALSE);
    const MainControl cards[] = {MainControl::kCard1, MainControl::kCard2, MainControl::kCard3, MainControl::kCard4};
    // Four numeric boxes 90 pixels apart with consecutive ids kCard1 to kCard1 + 3.
    for (int i = 0; i < 4; ++i) Edit(r + 90 * i, 163, 70, kCard1 + i, cards[i], ES_NUMBER);
    List(r, 203, 300, kCmbCare1, MainControl::kCare);
    Edit(r, 258, 160, kTxtTeacher1, MainControl::kTeacher);
    HWND amount = Edit(r, 298, 160, kTxtCareAmount1, MainControl::kAmount, ES_RIGHT);
    ::SendMessageW(amount, EM_LIMITTEXT, 13, 0);
    FilterTypedCharacters(amount, amount_keys_);
    // Registered in controls_ so the presenter can enable it and set its look like any field.
    controls_[MainControl::kChangeAmount] =
        AddControl(window_, L"BUTTON", Utf8ToWide("금액 변경"), WS_TABSTOP, r + 200, 296, 100, 28, kCommand3);
    List(r, 353, 420, kCombo1, MainControl::kReason);
    Edit(r, 393, 420, kTxtReson, MainControl::kReasonText);
    Edit(r, 433, 160, kTxtOrgApprovalNo, MainControl::kOrgApprovalNo);
    HWND date = Edit(r, 473, 160, kTxtOrgAuthDate, MainControl::kOrgAuthDate);
    ::SendMessageW(date, EM_LIMITTEXT, 8, 0);
    results_ = AddControl(window_, L"LISTBOX", L"",
                          WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOINTEGRALHEIGHT, r, 513, 520, 92,
                          kLstResult);
    controls_[MainControl::kPay] =
        AddControl(window_, L"BUTTON", Utf8ToWide("결제하기"), WS_TABSTOP | BS_DEFPUSHBUTTON, r, 615, 130, 36, kCommand4);
    AddControl(window_, L"BUTTON", Utf8ToWide("홈페이지"), WS_TABSTOP, r + 150, 615, 110, 36, kCommand6);
    AddControl(window_, L"BUTTON", Utf8ToWide("로그아웃"), WS_TABSTOP, r + 280, 615, 110, 36, kBtnLogout);
    HWND store = AddControl(window_, L"EDIT", L"", ES_READONLY | ES_RIGHT, 420, 14, 300, 24, kMainText1);
    controls_[MainControl::kStoreName] = store;
    // Seeded so ControlColour answers for the read-only store name box from the start.
    backgrounds_[store] = kBandBlue;
    notice_ = AddControl(window_, L"STATIC", L"", SS_RIGHT | SS_NOPREFIX, 300, 44, 420, 18, kPendingNotice);
    ui::win32::ApplyFont(notice_, Fonts().bold.get());
    ::ShowWindow(notice_, SW_HIDE);
    backgrounds_[notice_] = kBandBlue;
    calendar_ = AddControl(window_, MONTHCAL_CLASSW, L"", WS_BORDER, r + 170, 300, 250, 180, kMonthView1);
    RECT fit{};
    ::SendMessageW(calendar_, MCM_GETMINREQRECT, 0, reinterpret_cast<LPARAM>(&fit));
    // The calendar is shrunk to the minimum size it reports; with no usable size it keeps 250 x
    // 180.
    if (fit.right > 0) ::SetWindowPos(calendar_, nullptr, 0, 0, fit.right, fit.bottom, SWP_NOMOVE | SWP_NOZORDER);
    ::ShowWindow(calendar_, SW_HIDE);
  }

  void Paint(HDC dc) {
    RECT client;
    ::GetClientRect(window_, &client);
    DrawTitleBand(dc, client.right, kBandHeight, Utf8ToWide("바르도 승인시스템"));
    for (const Row& row : kRows) DrawCaption(dc, kCaptionX, row.y + 3, Utf8ToWide(row.caption), Fonts().bold.get());
    const int r = kFieldX;
    DrawCaption(dc, r + 22, 87, Utf8ToWide("승인"), Fonts().normal.get());
    DrawCaption(dc, r + 112, 87, Utf8ToWide("취소"), Fonts().normal.get());
    DrawCaption(dc, r + 202, 87, Utf8ToWide("잔액조회"), Fonts().normal.get());
    // Dashes sit between the card boxes: box 0 spans 190 to 260, the dash is at 265, box 1 starts
    // at 280.
    for (int i = 0; i < 3; ++i) DrawCaption(dc, r + 90 * i + 75, 166, L"-", Fonts().bold.get());
    DrawCaption(dc, r, 232, Utf8ToWide("(선택시, 학습지원강사&금액이 자동선택 됩니다)"), Fonts().small.get(),
                RGB(90, 90, 120));
    DrawCaption(dc, r + 166, 302, Utf8ToWide("원"), Fonts().normal.get());
    DrawCaption(dc, r, 328, Utf8ToWide("(금액 변경 시, 변경사유를 입력해 주세요)"), Fonts().small.get(), RGB(90, 90, 120));
    DrawCaption(dc, r + 170, 437, Utf8ToWide("(취소거래시 입력)"), Fonts().small.get(), RGB(90, 90, 120));
    DrawCaption(dc, r + 170, 477, Utf8ToWide("(취소거래시 YYYYMMDD)"), Fonts().small.get(), RGB(90, 90, 120));
  }

  // One brush per colour, created on first request and owned by brushes_ until the window object
  // is destroyed.
  HBRUSH Brush(COLORREF colour) {
    auto [entry, made] = brushes_.try_emplace(colour);
    if (made) entry->second.reset(::CreateSolidBrush(colour));
    return entry->second.get();
  }

  // Answers only for controls in backgrounds_; for any other control handled is false and default
  // colouring applies.
  LRESULT ControlColour(HDC dc, HWND control, bool* handled) {
    auto found = backgrounds_.find(control);
    *handled = found != backgrounds_.end();
    if (!*handled) return 0;
    ::SetBkColor(dc, found->second);
    // White text on the blue band for the store name, a yellow one for the notice.
    if (control == controls_[MainControl::kStoreName]) ::SetTextColor(dc, RGB(255, 255, 255));
    if (control == notice_) ::SetTextColor(dc, RGB(255, 214, 70));
    return reinterpret_cast<LRESULT>(Brush(found->second));
  }

  // Each case forwards to the presenter; the two lists and the date box react only to the
  // notification codes checked below.
  void Command(int id, int code) {
    switch (id) {
      case kOption1: return presenter_.OnTypeChosen(TransactionType::kApproval);
      case kOption2: return presenter_.OnTypeChosen(TransactionType::kCancellation);
      case kOption3: return presenter_.OnTypeChosen(TransactionType::kBalanceInquiry);
      case kCommand1: return presenter_.OnCardReaderClicked();
      case kCommand3: return presenter_.OnChangeAmountClicked();
      case kCommand4: return presenter_.OnPayClicked();
      case kCommand6: return presenter_.OnPortalClicked();
      case kBtnLogout: return presenter_.OnLogoutClicked();
      case kCmbCare1:
        if (code == CBN_SELCHANGE) presenter_.OnCareSelected(Selection(MainControl::kCare));
        return;
      case kCombo1:
        if (code == CBN_SELCHANGE) presenter_.OnReasonSelected(Selection(MainControl::kReason));
        return;
      case kTxtOrgAuthDate:
        // Focus entering the original date box is reported, not its changes.
        if (code == EN_SETFOCUS) presenter_.OnOrgDateFocus();
        return;
      default:
        return;
    }
  }

  void Notify(const NMHDR* header) {
    // Only the month calendar's notifications are used.
    if (header->idFrom != kMonthView1) return;
    if (header->code == MCN_SELECT) {
      const auto* select = reinterpret_cast<const NMSELCHANGE*>(header);
      presenter_.OnCalendarPicked(select->stSelStart.wYear, select->stSelStart.wMonth, select->stSelStart.wDay);
    } else if (header->code == NM_KILLFOCUS) {
      presenter_.OnCalendarLostFocus();
    }
  }

  void Attach(HWND window) { window_ = window; }

  void OpenPendingReceipt() {
    if (!pending_receipt_) return;
    // Moved out and reset before the modal run, so a timer message during that run finds nothing
    // to open.
    const ReceiptData receipt = std::move(*pending_receipt_);
    pending_receipt_.reset();
    RunReceiptWindow(services_, window_, receipt);
    // The presenter is told only after the receipt window has been destroyed.
    presenter_.OnReceiptPromptClosed();
  }

  // This window's messages; true when handled, with `result` for the system.
  bool OnMessage(UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result) {
    bool handled = false;
    switch (message) {
      case WM_COMMAND:
        Command(LOWORD(wparam), HIWORD(wparam));
        return true;
      case WM_NOTIFY:
        Notify(reinterpret_cast<const NMHDR*>(lparam));
        return true;
      case WM_CTLCOLOREDIT:
      case WM_CTLCOLORSTATIC:
      case WM_CTLCOLORLISTBOX: {
        LRESULT brush = ControlColour(reinterpret_cast<HDC>(wparam), reinterpret_cast<HWND>(lparam), &handled);
        if (handled) {
          result = brush;
          return true;
        }
        break;
      }
      case WM_SIZE:
        // On minimising, the window handle and its class icon are handed to the presenter as
        // integers.
        if (wparam == SIZE_MINIMIZED) {
          auto icon = reinterpret_cast<std::uintptr_t>(reinterpret_cast<HICON>(::GetClassLongPtrW(window_, GCLP_HICON)));
          presenter_.OnMinimized(reinterpret_cast<std::uintptr_t>(window_), icon);
        }
        // Every WM_SIZE counts as handled, minimised or not.
        return true;
      case kTrayMessage:
        // Mouse activity on the tray icon comes as this message while the
        // window is hidden; a left double-click brings the window back.
        if (!::IsWindowVisible(window_)) {
          if (lparam == WM_LBUTTONDBLCLK) presenter_.OnTrayDoubleClick();
          return true;
        }
        // While the window is visible this message falls through to default handling.
        break;
      case WM_TIMER:
        // Other timers are left to default handling.
        if (wparam != kOpenReceiptTimer) break;
        ::KillTimer(window_, kOpenReceiptTimer);
        OpenPendingReceipt();
        return true;
      case WM_CLOSE:
        presenter_.OnClosed();
        // Closing always yields kClosed, after the presenter has been told.
        end_ = MainWindowEnd::kClosed;
        done_ = true;
        return true;
      default:
        break;
    }
    return false;
  }

  TerminalServices& services_;
  bool after_login_;
  MainPresenter presenter_;
  // The amount box shows only what the presenter accepts; a character
  // outside ASCII is reported as "?" and kept out.
  const TypedCharacterFilter amount_keys_ = [this](wchar_t key) {
    if (key >= 0x80) {
      presenter_.OnAmountKey('?');
      return false;
    }
    return presenter_.OnAmountKey(static_cast<char>(key));
  };
  HWND window_ = nullptr, results_ = nullptr, calendar_ = nullptr, notice_ = nullptr;
  std::optional<ReceiptData> pending_receipt_;
  std::map<MainControl, HWND> controls_;
  // Background colour per control handle, read on every WM_CTLCOLOR message.
  std::map<HWND, COLORREF> backgrounds_;
  std::map<HWND, bool> wanted_;  // the enabled state last set, kept while the inputs are held
  bool held_ = false;
  std::map<COLORREF, platform::win32::UniqueBrush> brushes_;
  bool done_ = false;
  // Stays kClosed unless CloseForLogout changes it.
  MainWindowEnd end_ = MainWindowEnd::kClosed;
};

}  // namespace

MainWindowEnd RunMainWindow(TerminalServices& services, bool after_login) {
  // The window object lives on this stack frame for the whole modal run.
  MainWindow window(services, after_login);
  return window.Run();
}

}  // namespace morvalen::approval::win32
