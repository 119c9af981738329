#include "approval/win32/window_kit.h"

#include <commctrl.h>

#include "platform/win32/wide_text.h"
#include "platform/win32/window_text.h"

namespace morvalen::approval::win32 {
namespace {

HFONT MakeFont(int height, int weight) {
  return ::CreateFontW(height, 0, 0, 0, weight, FALSE, FALSE, FALSE, HANGUL_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, DEFAULT_PITCH | FF_SWISS, L"MS Shell Dlg");
}

// Our emblem: a blue disc with a white ring and a stylised card.
void DrawEmblem(HDC dc, int x, int y, int size) {
  HBRUSH disc = ::CreateSolidBrush(RGB(28, 86, 160));
  HPEN ring = ::CreatePen(PS_SOLID, 3, RGB(255, 255, 255));
  HGDIOBJ old_brush = ::SelectObject(dc, disc);
  HGDIOBJ old_pen = ::SelectObject(dc, ring);
  ::Ellipse(dc, x, y, x + size, y + size);
  HBRUSH card = ::CreateSolidBrush(RGB(250, 204, 60));
  ::SelectObject(dc, card);
  ::SelectObject(dc, ::GetStockObject(NULL_PEN));
  int cw = size * 5 / 10, ch = size * 3 / 10;
  ::RoundRect(dc, x + (size - cw) / 2, y + (size - ch) / 2, x + (size + cw) / 2, y + (size + ch) / 2, 6, 6);
  HBRUSH stripe = ::CreateSolidBrush(RGB(28, 86, 160));
  RECT band{x + (size - cw) / 2, y + (size - ch) / 2 + ch / 4, x + (size + cw) / 2, y + (size - ch) / 2 + ch / 2};
  ::FillRect(dc, &band, stripe);
  ::SelectObject(dc, old_brush);
  ::SelectObject(dc, old_pen);
  ::DeleteObject(disc);
  ::DeleteObject(ring);
  ::DeleteObject(card);
  ::DeleteObject(stripe);
}

}  // namespace

std::wstring Wide(std::string_view ansi) { return platform::win32::AnsiToWide(ansi); }
std::wstring WideUtf8(std::string_view utf8) { return platform::win32::Utf8ToWide(utf8); }

std::string WindowAnsiText(HWND window) { return platform::win32::WideToAnsi(platform::win32::WindowText(window)); }

void SetWindowAnsiText(HWND window, std::string_view ansi) { ::SetWindowTextW(window, Wide(ansi).c_str()); }

UiFonts::UiFonts()
    : normal(MakeFont(-13, FW_NORMAL)),
      bold(MakeFont(-13, FW_BOLD)),
      title(MakeFont(-26, FW_BOLD)),
      small(MakeFont(-11, FW_NORMAL)) {}

UiFonts::~UiFonts() {
  for (HFONT font : {normal, bold, title, small}) ::DeleteObject(font);
}

const UiFonts& Fonts() {
  static UiFonts fonts;
  return fonts;
}

void DrawTitleBand(HDC dc, int width, int height, std::wstring_view title) {
  TRIVERTEX v[2] = {{0, 0, 0x1400, 0x3c00, 0x7800, 0}, {width, height, 0x2a00, 0x7000, 0xc000, 0}};
  GRADIENT_RECT r{0, 1};
  ::GradientFill(dc, v, 2, &r, 1, GRADIENT_FILL_RECT_H);
  DrawEmblem(dc, 18, (height - 48) / 2, 48);
  DrawCaption(dc, 80, (height - 30) / 2, title, Fonts().title, RGB(255, 255, 255));
}

void DrawCaption(HDC dc, int x, int y, std::wstring_view text, HFONT font, COLORREF colour) {
  HGDIOBJ old = ::SelectObject(dc, font);
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, colour);
  ::TextOutW(dc, x, y, text.data(), static_cast<int>(text.size()));
  ::SelectObject(dc, old);
}

HWND CreateChild(HWND parent, const wchar_t* kind, std::wstring_view text, DWORD style, int x, int y, int w, int h,
                 int id, DWORD ex_style) {
  std::wstring caption(text);
  HWND child = ::CreateWindowExW(ex_style, kind, caption.c_str(), WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), ::GetModuleHandleW(nullptr),
                                 nullptr);
  ::SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(Fonts().normal), FALSE);
  return child;
}

void RegisterWindowClass(const wchar_t* name, WNDPROC procedure) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = procedure;
  wc.hInstance = ::GetModuleHandleW(nullptr);
  wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  wc.hIcon = ::LoadIconW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1));
  if (!wc.hIcon) wc.hIcon = ::LoadIconW(nullptr, IDI_APPLICATION);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = name;
  ::RegisterClassExW(&wc);
}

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

namespace {

LRESULT CALLBACK FilterProcedure(HWND box, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR, DWORD_PTR data) {
  if (message == WM_CHAR) {
    bool shown = false;
    try {
      shown = (*reinterpret_cast<const TypedCharacterFilter*>(data))(static_cast<wchar_t>(wparam));
    } catch (...) {
    }
    if (!shown) return 0;
  }
  return ::DefSubclassProc(box, message, wparam, lparam);
}

}  // namespace

void FilterTypedCharacters(HWND box, const TypedCharacterFilter& filter) {
  ::SetWindowSubclass(box, &FilterProcedure, 1, reinterpret_cast<DWORD_PTR>(&filter));
}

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

void DrawAccentBand(HDC dc, int width) {
  RECT band{0, 0, width, 6};
  HBRUSH blue = ::CreateSolidBrush(RGB(28, 86, 160));
  ::FillRect(dc, &band, blue);
  ::DeleteObject(blue);
}

SIZE OuterSize(int client_width, int client_height, DWORD style) {
  RECT r{0, 0, client_width, client_height};
  ::AdjustWindowRectEx(&r, style, FALSE, 0);
  return {r.right - r.left, r.bottom - r.top};
}

}  // namespace morvalen::approval::win32
