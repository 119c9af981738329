/*
 * Asks whether to print a receipt for a finished payment in a modal popup owned by the caller's
 * window, and leaves the answer to a ReceiptPresenter. The presenter ends the dialog through
 * Close, which only sets done_ for the modal loop to notice. Besides the two buttons, the
 * receipt's eight fields are put into edit controls placed far outside the client area.
 */
#include "approval/win32/receipt_window.h"

#include "approval/receipt_presenter.h"
#include "approval/win32/control_ids.h"
#include "approval/win32/terminal_look.h"
#include "platform/win32/wide_text.h"
#include "ui/win32/modal_run.h"
#include "ui/win32/window_class.h"

namespace morvalen::approval::win32 {

using platform::win32::AnsiToWide;
using platform::win32::Utf8ToWide;
using ui::win32::CreateOwnedPopup;
using ui::win32::RunModalThenDestroy;

namespace {

class ReceiptWindow final : public ReceiptView {
 public:
  ReceiptWindow(TerminalServices& services, const ReceiptData& receipt)
      : receipt_(receipt), presenter_(services, *this, receipt) {}

  void Run(HWND owner) {
    RegisterTerminalClass(kReceiptClass, &ui::win32::WindowProcedure<ReceiptWindow>);
    window_ = CreateOwnedPopup(kReceiptClass, owner, 360, 200, 250, this);
    // If the popup cannot be created the call returns without any answer reaching the presenter.
    if (!window_) return;
    // Blocks until done_ is true, then destroys the popup.
    RunModalThenDestroy(window_, owner, done_);
  }

  // Only ends the loop; the window is destroyed by RunModalThenDestroy.
  void Close() override { done_ = true; }

 private:
  friend LRESULT CALLBACK ui::win32::WindowProcedure<ReceiptWindow>(HWND, UINT, WPARAM, LPARAM);

  void Create() {
    const std::string* fields[] = {&receipt_.kind,   &receipt_.card_number, &receipt_.date_time,
                                   &receipt_.approval_no, &receipt_.amount, &receipt_.remaining,
                                   &receipt_.therapy_area, &receipt_.teacher};
    // Field i goes to x -600, y -600 + 30 * i with id kReceiptText1 + i; the third field, for
    // example, sits at y -540.
    for (int i = 0; i < 8; ++i) {
      AddControl(window_, L"EDIT", AnsiToWide(*fields[i]), ES_AUTOHSCROLL, -600, -600 + 30 * i, 200, 24,
                 kReceiptText1 + i);
    }
    AddControl(window_, L"BUTTON", Utf8ToWide("예"), BS_DEFPUSHBUTTON | WS_TABSTOP, 70, 110, 100, 34, kReceiptYes);
    AddControl(window_, L"BUTTON", Utf8ToWide("아니요"), BS_PUSHBUTTON | WS_TABSTOP, 190, 110, 100, 34, kReceiptNo);
  }

  void Paint(HDC dc) {
    DrawAccentBand(dc, 360);
    DrawCaption(dc, 30, 24, Utf8ToWide("정상결제 되었습니다"), Fonts().title.get(), RGB(28, 60, 120));
    DrawCaption(dc, 30, 68, Utf8ToWide("영수증을 출력하시겠습니까?"), Fonts().bold.get());
  }

  void Attach(HWND window) { window_ = window; }

  // This window's messages; true when handled, with `result` for the system.
  bool OnMessage(UINT message, WPARAM wparam, LPARAM /*lparam*/, LRESULT& /*result*/) {
    switch (message) {
      case WM_COMMAND:
        if (LOWORD(wparam) == kReceiptYes) presenter_.OnYes();
        if (LOWORD(wparam) == kReceiptNo) presenter_.OnNo();
        // Every WM_COMMAND counts as handled, including ones from neither button.
        return true;
      case WM_CLOSE:
        // Closing the popup counts as answering No.
        presenter_.OnNo();
        return true;
      default:
        break;
    }
    return false;
  }

  ReceiptData receipt_;
  ReceiptPresenter presenter_;
  HWND window_ = nullptr;
  bool done_ = false;
};

}  // namespace

void RunReceiptWindow(TerminalServices& services, HWND owner, const ReceiptData& receipt) {
  // The window object lives on this stack frame for the whole modal run.
  ReceiptWindow window(services, receipt);
  window.Run(owner);
}

}  // namespace morvalen::approval::win32
