#include "ui/win32/modal_run.h"

namespace morvalen::ui::win32 {
namespace {

bool IsOptionButton(HWND control) {
  const LONG_PTR kind = ::GetWindowLongPtrW(control, GWL_STYLE) & BS_TYPEMASK;
  return (::SendMessageW(control, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) != 0 ||
         kind == BS_AUTORADIOBUTTON || kind == BS_RADIOBUTTON;
}

// The chosen option of the group `option` belongs to, or `option` itself.
HWND ChosenInGroup(HWND window, HWND option) {
  HWND candidate = option;
  do {
    if (IsOptionButton(candidate) && ::SendMessageW(candidate, BM_GETCHECK, 0, 0) == BST_CHECKED) return candidate;
    candidate = ::GetNextDlgGroupItem(window, candidate, FALSE);
  } while (candidate && candidate != option);
  return option;
}

// The direct child of `window` that `control` is or lies in (a combo box's edit).
HWND ChildOf(HWND window, HWND control) {
  while (control && ::GetParent(control) != window) control = ::GetParent(control);
  return control;
}

// Tab and Shift+Tab move the focus between the window's controls that take
// it, as in a dialog; a group of option buttons is one stop, on its chosen
// option. Only Tab: Enter and the other keys reach the control as they are,
// because a card reader types its Enter into a text box and Enter must never
// pay.
bool MoveFocusOnTab(HWND window, const MSG& msg) {
  if (msg.message != WM_KEYDOWN || msg.wParam != VK_TAB) return false;
  HWND control = ChildOf(window, msg.hwnd);
  if (!control) return false;
  const bool back = ::GetKeyState(VK_SHIFT) < 0;
  HWND next = ::GetNextDlgTabItem(window, control, back);
  if (next && IsOptionButton(next)) next = ChosenInGroup(window, next);
  if (next) ::SetFocus(next);
  return true;
}

// The arrow keys on an option button move to the next or previous option of
// its group, round at the ends, and choose it, as in a dialog.
bool ChooseOptionOnArrow(HWND window, const MSG& msg) {
  if (msg.message != WM_KEYDOWN) return false;
  const bool back = msg.wParam == VK_LEFT || msg.wParam == VK_UP;
  if (!back && msg.wParam != VK_RIGHT && msg.wParam != VK_DOWN) return false;
  HWND control = ChildOf(window, msg.hwnd);
  if (!control || !IsOptionButton(control)) return false;
  HWND next = ::GetNextDlgGroupItem(window, control, back);
  if (!next || next == control) return true;
  ::SetFocus(next);
  if (IsOptionButton(next)) ::SendMessageW(next, BM_CLICK, 0, 0);
  return true;
}

}  // namespace

void RunModal(HWND window, HWND owner, const bool& done) {
  // As the system's modal dialogs do, the owner gets back the state it had
  // and the window that was active gets the activation back: a modal window
  // opened while another modal window is open (the receipt question while
  // the card reader waits for a swipe) leaves the main window disabled and
  // the reader active, with its keyboard focus.
  const bool owner_was_enabled = owner && ::IsWindowEnabled(owner);
  HWND was_active = ::GetActiveWindow();
  if (owner_was_enabled) ::EnableWindow(owner, FALSE);
  ::ShowWindow(window, SW_SHOW);
  ::UpdateWindow(window);
  MSG msg;
  while (!done && ::IsWindow(window) && ::GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (MoveFocusOnTab(window, msg) || ChooseOptionOnArrow(window, msg)) continue;
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
  if (owner_was_enabled) ::EnableWindow(owner, TRUE);
  HWND back = was_active && was_active != window && ::IsWindow(was_active) ? was_active : owner;
  if (back && ::IsWindowEnabled(back)) ::SetForegroundWindow(back);
}

void RunModalThenDestroy(HWND window, HWND owner, const bool& done) {
  RunModal(window, owner, done);
  if (::IsWindow(window)) ::DestroyWindow(window);
}

HWND CreateOwnedPopup(const wchar_t* class_name, HWND owner, int width, int height, int top, void* self) {
  constexpr DWORD kPopupStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU;
  RECT o{};
  ::GetWindowRect(owner, &o);
  return ::CreateWindowExW(WS_EX_DLGMODALFRAME, class_name, L"", kPopupStyle, o.left + (o.right - o.left - width) / 2,
                           o.top + top, width, height, owner, nullptr, ::GetModuleHandleW(nullptr), self);
}

}  // namespace morvalen::ui::win32
