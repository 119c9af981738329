#pragma once
// Labels painted by their panel, as the designed form's labels are: text on
// the panel's own surface with no window of their own on screen. Each label
// still has a window, never shown, that carries its control id, place, text,
// style and font, so it is named, set and read like any static control
// (WM_SETTEXT, WM_GETTEXT, WM_SETFONT); setting its text repaints its place
// on the panel. A start pays for every visible child window (shown, erased
// and painted apart from the rest); a panel full of labels pays for one.
#include <windows.h>

namespace morvalen::ui::win32 {

// Registers the class once per process; false when that fails.
bool RegisterPaintedLabelClass(HINSTANCE instance);
// A label of `panel` at `place` (panel client coordinates). `style` takes the
// static control's SS_RIGHT, SS_CENTERIMAGE, SS_NOPREFIX and SS_NOTIFY.
HWND CreatePaintedLabel(HWND panel, int id, const wchar_t* text, DWORD style, RECT place, HFONT font);

// Paints the labels of `panel` that meet the dirty rectangle. Each label's
// colours come from WM_CTLCOLORSTATIC sent to the panel, as a static
// control's would; the brush it returns fills the label's place.
void PaintLabels(HWND panel, HDC dc, const RECT& dirty);
// The notifying label (SS_NOTIFY) of `panel` at a point of its client area,
// or nullptr.
HWND NotifyingLabelAt(HWND panel, POINT at);

}  // namespace morvalen::ui::win32
