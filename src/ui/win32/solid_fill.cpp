/*
 * Fills a rectangle with one colour, using a brush made for the call and released when it goes out
 * of scope.
 */
#include "ui/win32/solid_fill.h"

#include "platform/win32/unique_gdi.h"

namespace morvalen::ui::win32 {

void FillSolid(HDC dc, const RECT& area, COLORREF colour) {
  platform::win32::UniqueBrush brush(::CreateSolidBrush(colour));
  if (brush) ::FillRect(dc, &area, brush.get());
}

}  // namespace morvalen::ui::win32
