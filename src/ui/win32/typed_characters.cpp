/*
 * Subclasses an edit box so that each WM_CHAR first passes through a filter whose address is
 * stored as the subclass data. Characters the filter rejects are dropped before the box sees them;
 * all other messages pass straight through.
 */
#include "ui/win32/typed_characters.h"

#include <commctrl.h>

namespace morvalen::ui::win32 {
namespace {

LRESULT CALLBACK FilterProcedure(HWND box, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR, DWORD_PTR data) {
  if (message == WM_CHAR) {
    bool shown = false;
    try {
      // If the filter throws, shown stays false and the character is dropped, so no exception
      // leaves the window procedure.
      shown = (*reinterpret_cast<const TypedCharacterFilter*>(data))(static_cast<wchar_t>(wparam));
    } catch (...) {
    }
    if (!shown) return 0;
  }
  return ::DefSubclassProc(box, message, wparam, lparam);
}

}  // namespace

// The subclass is keyed by this procedure and id 1, so calling again on the same box replaces the
// stored filter address instead of adding a second subclass.
void FilterTypedCharacters(HWND box, const TypedCharacterFilter& filter) {
  ::SetWindowSubclass(box, &FilterProcedure, 1, reinterpret_cast<DWORD_PTR>(&filter));
}


}  // namespace morvalen::ui::win32
