#pragma once
// Areas filled with one colour, as the programs' pictures and bands are drawn.
#include <windows.h>

namespace morvalen::ui::win32 {

// Fills `area` with `colour`; nothing is drawn when no brush can be made.
void FillSolid(HDC dc, const RECT& area, COLORREF colour);

}  // namespace morvalen::ui::win32
