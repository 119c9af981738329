/*
 * Shows the login form as a modal window and acts as the LoginView that a LoginPresenter drives:
 * the presenter reads the two numbers back through BusinessNumber and AuthNumber, switches the
 * button through SetLoginEnabled and reports success through LoginAccepted. Attach, Create, Paint
 * and OnMessage are private and reached through the friend WindowProcedure<LoginWindow>. The modal
 * loop ends when done_ turns true, either on acceptance or on WM_CLOSE, and Run then returns
 * accepted_, so a closed window reads as false.
 */
#include "approval/win32/login_window.h"

#include <winsock2.h>
#include <windows.h>

#include "approval/login_presenter.h"
#include "approval/win32/control_ids.h"
#include "approval/win32/terminal_look.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/window_text.h"
#include "ui/win32/modal_run.h"
#include "ui/win32/typed_characters.h"
#include "ui/win32/window_class.h"

namespace morvalen::approval::win32 {

using platform::win32::Utf8ToWide;
using platform::win32::WindowAnsiText;
using ui::win32::FilterTypedCharacters;
using ui::win32::RunModalThenDestroy;
using ui::win32::TypedCharacterFilter;

namespace {

constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
constexpr int kBandHeight = 90;

class LoginWindow final : public LoginView {
 public:
  // presenter_ is the first member, so it is built with this view while the window handles are
  // still null.
  explicit LoginWindow(TerminalServices& services) : presenter_(services, *this) {}

  bool Run() {
    RegisterTerminalClass(kLoginClass, &ui::win32::WindowProcedure<LoginWindow>);
    // 750 x 700 is the outer size given to CreateWindowExW, caption and border included.
    SIZE size{750, 700};
    window_ = ::CreateWindowExW(0, kLoginClass, L"", kStyle, CW_USEDEFAULT, CW_USEDEFAULT, size.cx, size.cy, nullptr,
                                nullptr, ::GetModuleHandleW(nullptr), this);
    if (!window_) return false;
    ::SetForegroundWindow(window_);
    // Returns once done_ is true; the window is destroyed by then, so no handle is used after this
    // line.
    RunModalThenDestroy(window_, nullptr, done_);
    // Stays false when the loop ended through WM_CLOSE.
    return accepted_;
  }

  std::string BusinessNumber() override { return WindowAnsiText(text1_); }
  std::string AuthNumber() override { return WindowAnsiText(text4_); }
  void SetLoginEnabled(bool enabled) override { ::EnableWindow(button_, enabled); }
  void LoginAccepted() override {
    accepted_ = true;
    done_ = true;
  }

 private:
  friend LRESULT CALLBACK ui::win32::WindowProcedure<LoginWindow>(HWND, UINT, WPARAM, LPARAM);

  void Create() {
    text1_ = AddControl(window_, L"EDIT", L"", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 330, 300, 220, 26, kLoginText1);
    ::SendMessageW(text1_, EM_LIMITTEXT, 10, 0);
    text4_ = AddControl(window_, L"EDIT", L"", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL | ES_PASSWORD, 330, 345, 220,
                        26, kLoginText4);
    ::SendMessageW(text4_, EM_SETPASSWORDCHAR, L'*', 0);
    // Enter typed here goes to the presenter through auth_keys_ instead of into the box.
    FilterTypedCharacters(text4_, auth_keys_);
    button_ = AddControl(window_, L"BUTTON", Utf8ToWide("로그인"), WS_TABSTOP | BS_PUSHBUTTON, 330, 400, 220, 40,
                         kLoginButton);
    AddControl(window_, L"STATIC", L"Version: 44", SS_RIGHT, 560, 620, 150, 20, kLoginVersion);
    ::SetFocus(text1_);
  }

  void Paint(HDC dc) {
    RECT client;
    ::GetClientRect(window_, &client);
    DrawTitleBand(dc, client.right, kBandHeight, Utf8ToWide("바르도 승인시스템"));
    DrawCaption(dc, 190, 200, Utf8ToWide("가맹점 로그인"), Fonts().title.get());
    DrawCaption(dc, 200, 304, Utf8ToWide("사업자번호 :"), Fonts().bold.get());
    DrawCaption(dc, 200, 349, Utf8ToWide("인증번호 :"), Fonts().bold.get());
    DrawCaption(dc, 190, 560, Utf8ToWide("시스템 문의 : 1588-0000 (평일 09:00 ~ 18:00)"), Fonts().normal.get());
  }

  void Attach(HWND window) { window_ = window; }

  // This window's messages; true when handled, with `result` for the system.
  bool OnMessage(UINT message, WPARAM wparam, LPARAM /*lparam*/, LRESULT& /*result*/) {
    switch (message) {
      case WM_COMMAND:
        if (LOWORD(wparam) == kLoginButton && HIWORD(wparam) == BN_CLICKED) presenter_.OnLoginClicked();
        // After every change to the authentication box the '*' mask is set again.
        if (LOWORD(wparam) == kLoginText4 && HIWORD(wparam) == EN_CHANGE) {
          ::SendMessageW(text4_, EM_SETPASSWORDCHAR, L'*', 0);
        }
        // Every WM_COMMAND counts as handled, including those from other controls and codes.
        return true;
      case WM_CLOSE:
        // Only ends the loop; accepted_ keeps its value and RunModalThenDestroy destroys the
        // window.
        done_ = true;
        return true;
      default:
        break;
    }
    return false;
  }

  LoginPresenter presenter_;
  // Enter in the authentication box logs in.
  const TypedCharacterFilter auth_keys_ = [this](wchar_t key) {
    // Returning true lets the character into the box; Enter is kept out (false) after the
    // presenter has been told.
    if (key != L'\r') return true;
    presenter_.OnAuthEnter();
    return false;
  };
  HWND window_ = nullptr, text1_ = nullptr, text4_ = nullptr, button_ = nullptr;
  bool done_ = false, accepted_ = false;
};

}  // namespace

bool RunLoginWindow(TerminalServices& services) {
  // The window object lives on this stack frame for the whole modal run.
  LoginWindow window(services);
  return window.Run();
}

}  // namespace morvalen::approval::win32
