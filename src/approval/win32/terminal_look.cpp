/*
 * Builds the shared fonts once, on the first call of Fonts(), and draws the terminal's bands,
 * emblem and captions. Its GDI objects are held in the platform's owning wrappers, and SelectGuard
 * deselects them. The title band fills a horizontal gradient, then draws the emblem and the title
 * over it.
 */
#include "approval/win32/terminal_look.h"

#include <string>

#include "platform/win32/unique_gdi.h"
#include "ui/win32/child_window.h"
#include "ui/win32/fonts.h"
#include "ui/win32/solid_fill.h"
#include "ui/win32/window_class.h"

namespace morvalen::approval::win32 {
namespace {

using platform::win32::SelectGuard;
using platform::win32::UniqueBrush;
using platform::win32::UniquePen;

constexpr COLORREF kTerminalBlue = RGB(28, 86, 160);

// Negative heights ask for the character height in pixels; HANGUL_CHARSET selects the Korean
// glyphs.
HFONT MakeFont(int height, int weight) {
  return ui::win32::MakeFont({.face = L"MS Shell Dlg",
                              .height = height,
                              .weight = weight,
                              .charset = HANGUL_CHARSET,
                              .pitch_and_family = DEFAULT_PITCH | FF_SWISS});
}

// Our emblem: a blue disc with a white ring and a stylised card.
void DrawEmblem(HDC dc, int x, int y, int size) {
  const UniqueBrush disc(::CreateSolidBrush(kTerminalBlue));
  const UniquePen ring(::CreatePen(PS_SOLID, 3, RGB(255, 255, 255)));
  const UniqueBrush card(::CreateSolidBrush(RGB(250, 204, 60)));
  {
    SelectGuard use_brush(dc, disc.get());
    SelectGuard use_pen(dc, ring.get());
    ::Ellipse(dc, x, y, x + size, y + size);
  }
  // The card is half the disc wide and three tenths of it high: for size 48 that is 24 by 14, from
  // x+12 to x+36 and from y+17 to y+31.
  const int cw = size * 5 / 10, ch = size * 3 / 10;
  {
    SelectGuard use_brush(dc, card.get());
    SelectGuard use_pen(dc, ::GetStockObject(NULL_PEN));
    ::RoundRect(dc, x + (size - cw) / 2, y + (size - ch) / 2, x + (size + cw) / 2, y + (size + ch) / 2, 6, 6);
  }
  // A stripe across the card from a quarter to half its height, which is y+20 to y+24 for size 48.
  RECT band{x + (size - cw) / 2, y + (size - ch) / 2 + ch / 4, x + (size + cw) / 2, y + (size - ch) / 2 + ch / 2};
  ui::win32::FillSolid(dc, band, kTerminalBlue);
}

}  // namespace

UiFonts::UiFonts()
    : normal(MakeFont(-13, FW_NORMAL)),
      bold(MakeFont(-13, FW_BOLD)),
      title(MakeFont(-26, FW_BOLD)),
      small(MakeFont(-11, FW_NORMAL)) {}

const UiFonts& Fonts() {
  // Built on first use and kept until exit, so every window shares the same font handles.
  static UiFonts fonts;
  return fonts;
}

void RegisterTerminalClass(const wchar_t* name, WNDPROC procedure) {
  const HINSTANCE instance = ::GetModuleHandleW(nullptr);
  // The program's resource 1, or the system's application icon when that cannot be loaded.
  HICON icon = ::LoadIconW(instance, MAKEINTRESOURCEW(1));
  // A system colour index plus one is how a class background names a system colour brush.
  ui::win32::RegisterWindowClass(instance, {.name = name,
                                            .procedure = procedure,
                                            .style = CS_DBLCLKS,
                                            .icon = icon ? icon : ::LoadIconW(nullptr, IDI_APPLICATION),
                                            .background = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1)});
}

HWND AddControl(HWND parent, const wchar_t* kind, std::wstring_view text, DWORD style, int x, int y, int w, int h,
                int id) {
  // WS_VISIBLE is always added to the caller's style.
  return ui::win32::CreateChild(parent, kind, std::wstring(text).c_str(), WS_VISIBLE | style, id,
                                ui::win32::Place(x, y, w, h), Fonts().normal.get());
}

void DrawTitleBand(HDC dc, int width, int height, std::wstring_view title) {
  // TRIVERTEX channels are 16-bit; the band shades from its left edge to its right.
  TRIVERTEX v[2] = {{0, 0, 0x1400, 0x3c00, 0x7800, 0}, {width, height, 0x2a00, 0x7000, 0xc000, 0}};
  GRADIENT_RECT r{0, 1};
  ::GradientFill(dc, v, 2, &r, 1, GRADIENT_FILL_RECT_H);
  // The 48-pixel emblem at x 18 and the title at x 80 are centred vertically: for a height of 64
  // they sit at y 8 and y 17.
  DrawEmblem(dc, 18, (height - 48) / 2, 48);
  DrawCaption(dc, 80, (height - 30) / 2, title, Fonts().title.get(), RGB(255, 255, 255));
}

void DrawCaption(HDC dc, int x, int y, std::wstring_view text, HFONT font, COLORREF colour) {
  SelectGuard use_font(dc, font);
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, colour);
  ::TextOutW(dc, x, y, text.data(), static_cast<int>(text.size()));
}

void DrawAccentBand(HDC dc, int width) { ui::win32::FillSolid(dc, {0, 0, width, 6}, kTerminalBlue); }

}  // namespace morvalen::approval::win32
