/*
 * Makes the dark theme's brushes and fonts once and answers the colour messages with them. Brush
 * falls back to the system button-face brush when a brush is missing, and Colour sets text and
 * background colours for a surface before returning that brush to the control.
 */
#include "ui/win32/dark_style.h"

namespace morvalen::ui::win32 {

// Any of these handles may be null when creation fails; the unique wrappers own and release them.
DarkStyle::DarkStyle()
    : window_brush_(::CreateSolidBrush(kWindowColour)),
      panel_brush_(::CreateSolidBrush(kPanelColour)),
      label_brush_(::CreateSolidBrush(kLabelBlueColour)),
      log_brush_(::CreateSolidBrush(kLogBackColour)),
      ui_font_(MakeFont({L"Segoe UI", -12})),
      small_font_(MakeFont({L"Segoe UI", -11})),
      log_font_(MakeFont({L"Courier New", -12})) {}

HBRUSH DarkStyle::Brush(Surface surface) const {
  HBRUSH brush = nullptr;
  switch (surface) {
    case Surface::kWindow: brush = window_brush_.get(); break;
    case Surface::kPanel: brush = panel_brush_.get(); break;
    case Surface::kLabelBlue: brush = label_brush_.get(); break;
    case Surface::kLog: brush = log_brush_.get(); break;
  }
  // A failed brush falls back to the system brush, so the control still gets a background.
  return brush ? brush : ::GetSysColorBrush(COLOR_BTNFACE);
}

LRESULT DarkStyle::Colour(HDC dc, Surface surface) const {
  const bool log = surface == Surface::kLog;
  ::SetTextColor(dc, log ? kLogTextColour : kTextColour);
  // The panel colour is the default, and the kPanel surface keeps it.
  COLORREF back = kPanelColour;
  if (surface == Surface::kWindow) back = kWindowColour;
  if (surface == Surface::kLabelBlue) back = kLabelBlueColour;
  if (log) back = kLogBackColour;
  ::SetBkColor(dc, back);
  // WM_CTLCOLOR* expects the brush as the message result.
  return reinterpret_cast<LRESULT>(Brush(surface));
}

}  // namespace morvalen::ui::win32
