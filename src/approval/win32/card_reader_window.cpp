#include "approval/win32/card_reader_window.h"

#include <winsock2.h>
#include <windows.h>
#include <commctrl.h>

#include "approval/card_reader_presenter.h"
#include "approval/win32/control_ids.h"
#include "approval/win32/window_kit.h"

namespace morvalen::approval::win32 {
namespace {

class CardReaderWindow final : public CardReaderView {
 public:
  CardReaderWindow(TerminalServices& services, CardInquiryTarget& target) : presenter_(services, *this, target) {}

  void Run(HWND owner) {
    RegisterWindowClass(kCardReaderClass, &WindowProcedure<CardReaderWindow>);
    window_ = CreateOwnedPopup(kCardReaderClass, owner, 340, 140, 260, this);
    if (!window_) return;
    RunModalThenDestroy(window_, owner, done_);
  }

  void Close() override { done_ = true; }

 private:
  friend LRESULT CALLBACK WindowProcedure<CardReaderWindow>(HWND, UINT, WPARAM, LPARAM);

  void Create() {
    // Outside the visible area, yet focused: the reader types into it.
    reader_ = CreateChild(window_, L"EDIT", L"", ES_AUTOHSCROLL, -400, -400, 200, 20, kReaderText1);
    ::SetWindowSubclass(reader_, &CardReaderWindow::ReaderProcedure, 1, reinterpret_cast<DWORD_PTR>(this));
    CreateChild(window_, L"BUTTON", WideUtf8("취소"), BS_PUSHBUTTON, 240, 62, 80, 30, kReaderCommand1);
  }

  void Paint() {
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(window_, &ps);
    DrawAccentBand(dc, 340);
    DrawCaption(dc, 24, 28, WideUtf8("카드를 읽혀주세요"), Fonts().title, RGB(28, 60, 120));
    ::EndPaint(window_, &ps);
  }

  void Attach(HWND window) { window_ = window; }

  // This window's messages; true when handled, with `result` for the system.
  bool OnMessage(UINT message, WPARAM wparam, LPARAM /*lparam*/, LRESULT& /*result*/) {
    switch (message) {
      case WM_CREATE:
        Create();
        return true;
      case WM_PAINT:
        Paint();
        return true;
      case WM_ACTIVATE:
        if (LOWORD(wparam) != WA_INACTIVE) ::SetFocus(reader_);
        return true;
      case WM_COMMAND:
        if (LOWORD(wparam) == kReaderCommand1) presenter_.OnCancel();
        return true;
      case WM_CLOSE:
        presenter_.OnCancel();
        return true;
      default:
        break;
    }
    return false;
  }

  static LRESULT CALLBACK ReaderProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR,
                                          DWORD_PTR data) {
    if (message == WM_CHAR) {
      try {
        reinterpret_cast<CardReaderWindow*>(data)->presenter_.OnKey(wparam < 0x80 ? static_cast<char>(wparam) : '?');
      } catch (...) {
      }
      if (wparam == L'\r') return 0;  // a single-line box would only beep
    }
    return ::DefSubclassProc(window, message, wparam, lparam);
  }

  CardReaderPresenter presenter_;
  HWND window_ = nullptr, reader_ = nullptr;
  bool done_ = false;
};

}  // namespace

void RunCardReaderWindow(TerminalServices& services, HWND owner, CardInquiryTarget& target) {
  CardReaderWindow window(services, target);
  window.Run(owner);
}

}  // namespace morvalen::approval::win32
