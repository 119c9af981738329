#include "ui/win32/fonts.h"

namespace morvalen::ui::win32 {

HFONT MakeFont(const FontSpec& spec) {
  return ::CreateFontW(spec.height, 0, 0, 0, spec.weight, FALSE, FALSE, FALSE, spec.charset, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, spec.quality, spec.pitch_and_family, spec.face);
}

void ApplyFont(HWND control, HFONT font) {
  if (control && font) ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
}

}  // namespace morvalen::ui::win32
