/*
 * Makes a font from a description, with no italic, underline or strike-out, and sets fonts on
 * controls.
 */
#include "ui/win32/fonts.h"

namespace morvalen::ui::win32 {

HFONT MakeFont(const FontDescription& font) {
  return ::CreateFontW(font.height, 0, 0, 0, font.weight, FALSE, FALSE, FALSE, font.charset, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, font.quality, font.pitch_and_family, font.face);
}

void ApplyFont(HWND control, HFONT font) {
  // FALSE in lParam sets the font without a repaint.
  if (control && font) ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
}

}  // namespace morvalen::ui::win32
