/*
 * Shows the modal card-reader popup and passes its input to a CardReaderPresenter. An edit box
 * placed off-screen keeps the focus, so the reader's keystrokes reach it and are forwarded to the
 * presenter one character at a time. The cancel button and the window's close request both go to
 * the presenter's OnCancel. The presenter ends the window by calling Close, which sets done_ and
 * lets RunModalThenDestroy return.
 */
#include "approval/win32/card_reader_window.h"

#include <winsock2.h>
#include <windows.h>

#include "approval/card_reader_presenter.h"
#include "approval/win32/control_ids.h"
#include "approval/win32/terminal_look.h"
#include "platform/win32/wide_text.h"
#include "ui/win32/modal_run.h"
#include "ui/win32/typed_characters.h"
#include "ui/win32/window_class.h"

namespace morvalen::approval::win32 {

using platform::win32::Utf8ToWide;
using ui::win32::CreateOwnedPopup;
using ui::win32::FilterTypedCharacters;
using ui::win32::RunModalThenDestroy;
using ui::win32::TypedCharacterFilter;

namespace {

class CardReaderWindow final : public CardReaderView {
 public:
  // The presenter is given this window as its view, so its calls to Close land on this object.
  CardReaderWindow(TerminalServices& services, CardInquiryTarget& target) : presenter_(services, *this, target) {}

  void Run(HWND owner) {
    RegisterTerminalClass(kCardReaderClass, &ui::win32::WindowProcedure<CardReaderWindow>);
    // Private members (Attach, Create, Paint, OnMessage) are reached only through the befriended
    // WindowProcedure, which gets this object from the creation call.
    window_ = CreateOwnedPopup(kCardReaderClass, owner, 340, 140, 260, this);
    // If creation fails the call returns at once, without a modal loop.
    if (!window_) return;
    // Runs messages until done_ turns true, then destroys the window.
    RunModalThenDestroy(window_, owner, done_);
  }

  void Close() override { done_ = true; }

 private:
  friend LRESULT CALLBACK ui::win32::WindowProcedure<CardReaderWindow>(HWND, UINT, WPARAM, LPARAM);

  void Create() {
    // Outside the visible area, yet focused: the reader types into it.
    reader_ = AddControl(window_, L"EDIT", L"", ES_AUTOHSCROLL, -400, -400, 200, 20, kReaderText1);
    FilterTypedCharacters(reader_, reader_keys_);
    AddControl(window_, L"BUTTON", Utf8ToWide("취소"), BS_PUSHBUTTON, 240, 62, 80, 30, kReaderCommand1);
  }

  void Paint(HDC dc) {
    DrawAccentBand(dc, 340);
    DrawCaption(dc, 24, 28, Utf8ToWide("카드를 읽혀주세요"), Fonts().title.get(), RGB(28, 60, 120));
  }

  void Attach(HWND window) { window_ = window; }

  // This window's messages; true when handled, with `result` for the system.
  bool OnMessage(UINT message, WPARAM wparam, LPARAM /*lparam*/, LRESULT& /*result*/) {
    switch (message) {
      case WM_ACTIVATE:
        // Each time the window becomes active the focus goes back to the hidden box, so reader
        // input is not lost to the button.
        if (LOWORD(wparam) != WA_INACTIVE) ::SetFocus(reader_);
        return true;
      case WM_COMMAND:
        if (LOWORD(wparam) == kReaderCommand1) presenter_.OnCancel();
        return true;
      case WM_CLOSE:
        // Handled here so closing goes through the presenter like the cancel button, not through
        // default window destruction.
        presenter_.OnCancel();
        return true;
      default:
        break;
    }
    return false;
  }

  CardReaderPresenter presenter_;
  // The reader's keystrokes go to the presenter; its Enter stays out of the
  // box, where a single-line box would only beep.
  const TypedCharacterFilter reader_keys_ = [this](wchar_t key) {
    try {
      presenter_.OnKey(key < 0x80 ? static_cast<char>(key) : '?');
    } catch (...) {
    }
    return key != L'\r';
  };
  HWND window_ = nullptr, reader_ = nullptr;
  bool done_ = false;
};

}  // namespace

// The window object lives on the stack only for this call; the call returns once the modal loop
// ends.
void RunCardReaderWindow(TerminalServices& services, HWND owner, CardInquiryTarget& target) {
  CardReaderWindow window(services, target);
  window.Run(owner);
}

}  // namespace morvalen::approval::win32
