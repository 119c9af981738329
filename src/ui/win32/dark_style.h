#pragma once
// The dark look of the update programs' windows, drawn by the programs
// themselves: dark blue-grey panels, light grey text, blue progress. When a
// brush or font cannot be made the control keeps the system's default; the
// program never stops over its look.
#include <windows.h>

#include "platform/win32/unique_gdi.h"
#include "ui/win32/fonts.h"

namespace morvalen::ui::win32 {

inline constexpr COLORREF kWindowColour = RGB(33, 37, 43);
inline constexpr COLORREF kPanelColour = RGB(43, 48, 56);
inline constexpr COLORREF kBorderColour = RGB(74, 84, 99);
inline constexpr COLORREF kTextColour = RGB(0xE8, 0xE8, 0xE8);  // the edit boxes' font colour
inline constexpr COLORREF kAccentColour = RGB(58, 128, 214);
inline constexpr COLORREF kTrackColour = RGB(24, 27, 32);
inline constexpr COLORREF kLabelBlueColour = RGB(0, 64, 128);
inline constexpr COLORREF kLogBackColour = RGB(0, 0, 0);
inline constexpr COLORREF kLogTextColour = RGB(0, 255, 0);  // lime

enum class Surface { kWindow, kPanel, kLabelBlue, kLog };

class DarkStyle {
 public:
  DarkStyle();
  DarkStyle(const DarkStyle&) = delete;
  DarkStyle& operator=(const DarkStyle&) = delete;

  HBRUSH Brush(Surface surface) const;
  // Segoe UI 9 pt (height -12), Segoe UI 8 pt (height -11), Courier New for the log.
  HFONT UiFont() const { return ui_font_.get(); }
  HFONT SmallFont() const { return small_font_.get(); }
  HFONT LogFont() const { return log_font_.get(); }
  // Answers WM_CTLCOLOR*: sets the colours of `surface` into the control's
  // device context and returns the brush to paint its background with.
  LRESULT Colour(HDC dc, Surface surface) const;

 private:
  platform::win32::UniqueBrush window_brush_, panel_brush_, label_brush_, log_brush_;
  platform::win32::UniqueFont ui_font_, small_font_, log_font_;
};

}  // namespace morvalen::ui::win32
