#pragma once
// The fonts of the programs' windows, made from one description each.
#include <windows.h>

namespace morvalen::ui::win32 {

struct FontDescription {
  const wchar_t* face;
  int height;  // logical units; a negative height is the characters' own height
  int weight = FW_NORMAL;
  BYTE charset = DEFAULT_CHARSET;
  BYTE quality = CLEARTYPE_QUALITY;
  BYTE pitch_and_family = DEFAULT_PITCH | FF_DONTCARE;
};

// The font `font` describes, owned by the caller; nullptr when it cannot be made.
HFONT MakeFont(const FontDescription& font);
// Sets `font` on a control when there are both, without a repaint.
void ApplyFont(HWND control, HFONT font);

}  // namespace morvalen::ui::win32
