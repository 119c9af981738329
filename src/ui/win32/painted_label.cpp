/*
 * Labels that the panel paints itself: windows of their own class that are never shown, keeping
 * only text, style, font and place. The panel calls PaintLabels from its painting to draw the
 * labels that overlap the dirty area, with the colours its own WM_CTLCOLORSTATIC answer gives, and
 * calls NotifyingLabelAt to hit-test clicks. RegisterPaintedLabelClass must run before labels are
 * made; until then no window counts as a label.
 */
#include "ui/win32/painted_label.h"

#include <string>

#include "platform/win32/window_text.h"
#include "ui/win32/child_window.h"
#include "ui/win32/window_class.h"

namespace morvalen::ui::win32 {
namespace {

constexpr wchar_t kLabelClass[] = L"MorvalenLabel";
// Zero until the class is registered.
ATOM g_label_atom = 0;

bool IsLabel(HWND window) {
  return g_label_atom != 0 && static_cast<ATOM>(::GetClassLongPtrW(window, GCW_ATOM)) == g_label_atom;
}

// Calls f(label, place) for each label of panel, place in panel client coordinates.
template <typename F>
void ForEachLabel(HWND panel, F f) {
  // Children are walked in z-order, top first.
  for (HWND child = ::GetWindow(panel, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
    if (IsLabel(child)) f(child, PlaceInParent(child));
}

void RepaintPlace(HWND label) {
  const RECT place = PlaceInParent(label);
  ::InvalidateRect(::GetParent(label), &place, FALSE);
}

UINT DrawFlags(DWORD style) {
  UINT flags = DT_EXPANDTABS;
  // The static alignment styles map to the matching DrawText alignment; other types draw
  // left-aligned.
  flags |= (style & SS_TYPEMASK) == SS_RIGHT ? DT_RIGHT : (style & SS_TYPEMASK) == SS_CENTER ? DT_CENTER : DT_LEFT;
  // SS_CENTERIMAGE gives one vertically centred line; otherwise the text wraps at words.
  flags |= (style & SS_CENTERIMAGE) ? DT_SINGLELINE | DT_VCENTER : DT_WORDBREAK;
  if (style & SS_NOPREFIX) flags |= DT_NOPREFIX;
  return flags;
}

void PaintLabel(HWND panel, HWND label, RECT place, HDC dc) {
  // The saved state is restored at the end, undoing the colours, background mode and font chosen
  // here.
  const int saved = ::SaveDC(dc);
  // The panel is asked as a static control's parent would be, so its handler sets the colours and
  // returns the background brush.
  HBRUSH brush = reinterpret_cast<HBRUSH>(
      ::SendMessageW(panel, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(label)));
  // With no brush, the background under the label is left as it is.
  if (brush) ::FillRect(dc, &place, brush);
  ::SetBkMode(dc, TRANSPARENT);
  // Without a stored font the DC's current font is used.
  if (HFONT font = reinterpret_cast<HFONT>(::GetWindowLongPtrW(label, GWLP_USERDATA))) ::SelectObject(dc, font);
  const std::wstring text = platform::win32::WindowText(label);
  ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &place,
              DrawFlags(static_cast<DWORD>(::GetWindowLongPtrW(label, GWL_STYLE))));
  ::RestoreDC(dc, saved);
}

LRESULT CALLBACK LabelProc(HWND label, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_SETTEXT: {
      // The default procedure stores the text first, so the repaint shows the new text.
      const LRESULT result = ::DefWindowProcW(label, message, wparam, lparam);
      RepaintPlace(label);
      return result;
    }
    case WM_SETFONT:
      ::SetWindowLongPtrW(label, GWLP_USERDATA, static_cast<LONG_PTR>(wparam));
      if (LOWORD(lparam)) RepaintPlace(label);
      return 0;
    case WM_GETFONT:
      return ::GetWindowLongPtrW(label, GWLP_USERDATA);
    default:
      return ::DefWindowProcW(label, message, wparam, lparam);
  }
}

}  // namespace

bool RegisterPaintedLabelClass(HINSTANCE instance) {
  g_label_atom = RegisterWindowClass(instance, {.name = kLabelClass, .procedure = LabelProc});
  return g_label_atom != 0;
}

HWND CreatePaintedLabel(HWND panel, int id, const wchar_t* text, DWORD style, RECT place, HFONT font) {
  // Never WS_VISIBLE: the panel paints it.
  return CreateChild(panel, kLabelClass, text, style & ~WS_VISIBLE, id, place, font);
}

void PaintLabels(HWND panel, HDC dc, const RECT& dirty) {
  // Labels outside the dirty rectangle are skipped; those overlapping it are drawn at their full
  // place.
  ForEachLabel(panel, [&](HWND label, RECT place) {
    RECT overlap;
    if (::IntersectRect(&overlap, &place, &dirty)) PaintLabel(panel, label, place, dc);
  });
}

HWND NotifyingLabelAt(HWND panel, POINT at) {
  HWND found = nullptr;
  ForEachLabel(panel, [&](HWND label, RECT place) {
    // Only labels with SS_NOTIFY are found, and the first in child order wins; at is in panel
    // client coordinates.
    if (!found && (::GetWindowLongPtrW(label, GWL_STYLE) & SS_NOTIFY) && ::PtInRect(&place, at)) found = label;
  });
  return found;
}

}  // namespace morvalen::ui::win32
