#include "approval/win32/card_reader_window.h"

#include <winsock2.h>
#include <windows.h>
#include <commctrl.h>

#include "approval/card_reader_presenter.h"
#include "approval/win32/control_ids.h"
#include "approval/win32/window_kit.h"

namespace morvalen::approval::win32 {
namespace {

constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU;

class CardReaderWindow final : public CardReaderView {
 public:
  CardReaderWindow(TerminalServices& services, CardInquiryTarget& target) : presenter_(services, *this, target) {}

  void Run(HWND owner) {
    RegisterWindowClass(kCardReaderClass, &CardReaderWindow::Procedure);
    RECT o{};
    ::GetWindowRect(owner, &o);
    window_ = ::CreateWindowExW(WS_EX_DLGMODALFRAME, kCardReaderClass, L"", kStyle, o.left + (o.right - o.left - 340) / 2,
                                o.top + 260, 340, 140, owner, nullptr, ::GetModuleHandleW(nullptr), this);
    if (!window_) return;
    RunModal(window_, owner, done_);
    if (::IsWindow(window_)) ::DestroyWindow(window_);
  }

  void Close() override { done_ = true; }

 private:
  void Create() {
    // Outside the visible area, yet focused: the reader types into it.
    reader_ = CreateChild(window_, L"EDIT", L"", ES_AUTOHSCROLL, -400, -400, 200, 20, kReaderText1);
    ::SetWindowSubclass(reader_, &CardReaderWindow::ReaderProcedure, 1, reinterpret_cast<DWORD_PTR>(this));
    CreateChild(window_, L"BUTTON", WideUtf8("취소"), BS_PUSHBUTTON, 240, 62, 80, 30, kReaderCommand1);
  }

  void Paint() {
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(window_, &ps);
    RECT band{0, 0, 340, 6};
    HBRUSH blue = ::CreateSolidBrush(RGB(28, 86, 160));
    ::FillRect(dc, &band, blue);
    ::DeleteObject(blue);
    DrawCaption(dc, 24, 28, WideUtf8("카드를 읽혀주세요"), Fonts().title, RGB(28, 60, 120));
    ::EndPaint(window_, &ps);
  }

  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_NCCREATE) {
      auto* self = static_cast<CardReaderWindow*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
      self->window_ = window;
      ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<CardReaderWindow*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!self) return ::DefWindowProcW(window, message, wparam, lparam);
    try {
      switch (message) {
        case WM_CREATE:
          self->Create();
          return 0;
        case WM_PAINT:
          self->Paint();
          return 0;
        case WM_ACTIVATE:
          if (LOWORD(wparam) != WA_INACTIVE) ::SetFocus(self->reader_);
          return 0;
        case WM_COMMAND:
          if (LOWORD(wparam) == kReaderCommand1) self->presenter_.OnCancel();
          return 0;
        case WM_CLOSE:
          self->presenter_.OnCancel();
          return 0;
        default:
          break;
      }
    } catch (...) {
    }
    return ::DefWindowProcW(window, message, wparam, lparam);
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
