/*
 * Holds the main window's dark look: one brush per Surface and three fonts, made once in the
 * constructor. Colour answers the WM_CTLCOLOR* messages with the matching colours and brush.
 */
#include "client/win32/dark_style.h"

namespace morvalen::client::win32 {
namespace {

HFONT MakeFont(int height, const wchar_t* face) {
  // A negative height asks for that character height rather than cell height: -12 gives 12-unit
  // glyphs, which is 12 pixels in the default mapping mode. Width 0 lets the font mapper pick a
  // matching width.
  return ::CreateFontW(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, DEFAULT_PITCH | FF_DONTCARE, face);
}

}  // namespace

DarkStyle::DarkStyle()
    : window_brush_(::CreateSolidBrush(kWindowColour)),
      panel_brush_(::CreateSolidBrush(kPanelColour)),
      label_brush_(::CreateSolidBrush(kLabelBlueColour)),
      log_brush_(::CreateSolidBrush(kLogBackColour)),
      ui_font_(MakeFont(-12, L"Segoe UI")),
      small_font_(MakeFont(-11, L"Segoe UI")),
      log_font_(MakeFont(-12, L"Courier New")) {}

HBRUSH DarkStyle::Brush(Surface surface) const {
  HBRUSH brush = nullptr;
  switch (surface) {
    case Surface::kWindow: brush = window_brush_.get(); break;
    case Surface::kPanel: brush = panel_brush_.get(); break;
    case Surface::kLabelBlue: brush = label_brush_.get(); break;
    case Surface::kLog: brush = log_brush_.get(); break;
  }
  // A brush whose creation failed, or a Surface value outside the switch, falls back to the system
  // button-face brush, so callers never get nullptr to fill with.
  return brush ? brush : ::GetSysColorBrush(COLOR_BTNFACE);
}

LRESULT DarkStyle::Colour(HDC dc, Surface surface) const {
  const bool log = surface == Surface::kLog;
  ::SetTextColor(dc, log ? kLogTextColour : kTextColour);
  // Every surface not named below, kPanel included, gets the panel background.
  COLORREF back = kPanelColour;
  if (surface == Surface::kWindow) back = kWindowColour;
  if (surface == Surface::kLabelBlue) back = kLabelBlueColour;
  if (log) back = kLogBackColour;
  ::SetBkColor(dc, back);
  // WM_CTLCOLOR* handlers return the brush as their result; the control fills its background with
  // it.
  return reinterpret_cast<LRESULT>(Brush(surface));
}

void ApplyFont(HWND control, HFONT font) {
  if (control && font) ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
}

}  // namespace morvalen::client::win32
