#pragma once
// The terminal's own look, shared by its windows: its fonts, the title band
// with the terminal's emblem, the popups' accent band, captions drawn on the
// background, its controls in the normal font and its window classes.
#include <winsock2.h>
#include <windows.h>

#include <string_view>

#include "platform/win32/unique_gdi.h"

namespace morvalen::approval::win32 {

struct UiFonts {
  UiFonts();
  platform::win32::UniqueFont normal, bold, title, small;
};
const UiFonts& Fonts();

// Registers a window class of the terminal (once): double-clicks reach it,
// the program's icon, the button face behind everything it does not paint.
void RegisterTerminalClass(const wchar_t* name, WNDPROC procedure);

// A visible control of a terminal window at (x, y), w x h, in the normal font.
HWND AddControl(HWND parent, const wchar_t* kind, std::wstring_view text, DWORD style, int x, int y, int w, int h,
                int id);

// The title band across the top of a window: our emblem and the title.
void DrawTitleBand(HDC dc, int width, int height, std::wstring_view title);
// A caption drawn in the background at (x, y).
void DrawCaption(HDC dc, int x, int y, std::wstring_view text, HFONT font, COLORREF colour = RGB(40, 40, 60));
// The thin blue band across the top of the small popups.
void DrawAccentBand(HDC dc, int width);

}  // namespace morvalen::approval::win32
