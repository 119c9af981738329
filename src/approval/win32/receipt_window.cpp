#include "approval/win32/receipt_window.h"

#include "approval/receipt_presenter.h"
#include "approval/win32/control_ids.h"
#include "approval/win32/window_kit.h"

namespace morvalen::approval::win32 {
namespace {

constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU;

class ReceiptWindow final : public ReceiptView {
 public:
  ReceiptWindow(TerminalServices& services, const ReceiptData& receipt)
      : receipt_(receipt), presenter_(services, *this, receipt) {}

  void Run(HWND owner) {
    RegisterWindowClass(kReceiptClass, &ReceiptWindow::Procedure);
    RECT o{};
    ::GetWindowRect(owner, &o);
    window_ = ::CreateWindowExW(WS_EX_DLGMODALFRAME, kReceiptClass, L"", kStyle, o.left + (o.right - o.left - 360) / 2,
                                o.top + 250, 360, 200, owner, nullptr, ::GetModuleHandleW(nullptr), this);
    if (!window_) return;
    RunModal(window_, owner, done_);
    if (::IsWindow(window_)) ::DestroyWindow(window_);
  }

  void Close() override { done_ = true; }

 private:
  void Create() {
    const std::string* fields[] = {&receipt_.kind,   &receipt_.card_number, &receipt_.date_time,
                                   &receipt_.approval_no, &receipt_.amount, &receipt_.remaining,
                                   &receipt_.therapy_area, &receipt_.teacher};
    for (int i = 0; i < 8; ++i) {
      CreateChild(window_, L"EDIT", Wide(*fields[i]), ES_AUTOHSCROLL, -600, -600 + 30 * i, 200, 24, kReceiptText1 + i);
    }
    CreateChild(window_, L"BUTTON", WideUtf8("예"), BS_DEFPUSHBUTTON | WS_TABSTOP, 70, 110, 100, 34, kReceiptYes);
    CreateChild(window_, L"BUTTON", WideUtf8("아니요"), BS_PUSHBUTTON | WS_TABSTOP, 190, 110, 100, 34, kReceiptNo);
  }

  void Paint() {
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(window_, &ps);
    RECT band{0, 0, 360, 6};
    HBRUSH blue = ::CreateSolidBrush(RGB(28, 86, 160));
    ::FillRect(dc, &band, blue);
    ::DeleteObject(blue);
    DrawCaption(dc, 30, 24, WideUtf8("정상결제 되었습니다"), Fonts().title, RGB(28, 60, 120));
    DrawCaption(dc, 30, 68, WideUtf8("영수증을 출력하시겠습니까?"), Fonts().bold);
    ::EndPaint(window_, &ps);
  }

  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_NCCREATE) {
      auto* self = static_cast<ReceiptWindow*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
      self->window_ = window;
      ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<ReceiptWindow*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!self) return ::DefWindowProcW(window, message, wparam, lparam);
    try {
      switch (message) {
        case WM_CREATE:
          self->Create();
          return 0;
        case WM_PAINT:
          self->Paint();
          return 0;
        case WM_COMMAND:
          if (LOWORD(wparam) == kReceiptYes) self->presenter_.OnYes();
          if (LOWORD(wparam) == kReceiptNo) self->presenter_.OnNo();
          return 0;
        case WM_CLOSE:
          self->presenter_.OnNo();
          return 0;
        default:
          break;
      }
    } catch (...) {
    }
    return ::DefWindowProcW(window, message, wparam, lparam);
  }

  ReceiptData receipt_;
  ReceiptPresenter presenter_;
  HWND window_ = nullptr;
  bool done_ = false;
};

}  // namespace

void RunReceiptWindow(TerminalServices& services, HWND owner, const ReceiptData& receipt) {
  ReceiptWindow window(services, receipt);
  window.Run(owner);
}

}  // namespace morvalen::approval::win32
