/*
 * Provides labels that are child windows but are never shown: each holds its text, style and font,
 * while the panel that owns them draws them. A label's font handle is kept in its GWLP_USERDATA.
 * Setting its text or font invalidates the label's rectangle in the parent panel, and the panel's
 * paint calls PaintLabels to draw every label meeting the dirty area. NotifyingLabelAt finds the
 * SS_NOTIFY label under a point so the panel can report double-clicks for it.
 * RegisterPaintedLabelClass must run before labels are made or recognised, because IsLabel matches
 * by the registered class atom.
 */
#include "client/win32/painted_label.h"

#include <string>

namespace morvalen::client::win32 {
namespace {

constexpr wchar_t kLabelClass[] = L"MorvalenLabel";
ATOM g_label_atom = 0;

bool IsLabel(HWND window) {
  // Labels are recognised by class atom; before registration nothing counts as a label.
  return g_label_atom != 0 && static_cast<ATOM>(::GetClassLongPtrW(window, GCW_ATOM)) == g_label_atom;
}

// The label's place in its panel's client area.
RECT PlaceOf(HWND label) {
  RECT place;
  ::GetWindowRect(label, &place);
  ::MapWindowPoints(nullptr, ::GetParent(label), reinterpret_cast<POINT*>(&place), 2);
  return place;
}

std::wstring TextOf(HWND label) {
  // One extra character for the terminator GetWindowTextW writes; the string is then cut to the
  // count actually copied.
  std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(label)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(::GetWindowTextW(label, text.data(), static_cast<int>(text.size()))));
  return text;
}

UINT DrawFlags(DWORD style) {
  UINT flags = DT_EXPANDTABS;
  // Static alignment maps to text alignment: SS_RIGHT gives DT_RIGHT, SS_CENTER DT_CENTER,
  // anything else DT_LEFT.
  flags |= (style & SS_TYPEMASK) == SS_RIGHT ? DT_RIGHT : (style & SS_TYPEMASK) == SS_CENTER ? DT_CENTER : DT_LEFT;
  // SS_CENTERIMAGE draws one vertically centred line; without it the text wraps at word breaks.
  flags |= (style & SS_CENTERIMAGE) ? DT_SINGLELINE | DT_VCENTER : DT_WORDBREAK;
  if (style & SS_NOPREFIX) flags |= DT_NOPREFIX;
  return flags;
}

void PaintLabel(HWND panel, HWND label, HDC dc) {
  const RECT place = PlaceOf(label);
  // Saving the DC keeps the font and modes set here from reaching the panel's later drawing.
  const int saved = ::SaveDC(dc);
  // The panel passes WM_CTLCOLORSTATIC on to its parent, so a label gets the same text colour,
  // background and brush as a real static would.
  HBRUSH brush = reinterpret_cast<HBRUSH>(
      ::SendMessageW(panel, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(label)));
  if (brush) ::FillRect(dc, &place, brush);
  ::SetBkMode(dc, TRANSPARENT);
  // The font stored by WM_SETFONT; with none, the DC's current font is used.
  if (HFONT font = reinterpret_cast<HFONT>(::GetWindowLongPtrW(label, GWLP_USERDATA))) ::SelectObject(dc, font);
  RECT text_area = place;
  std::wstring text = TextOf(label);
  ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &text_area,
              DrawFlags(static_cast<DWORD>(::GetWindowLongPtrW(label, GWL_STYLE))));
  ::RestoreDC(dc, saved);
}

LRESULT CALLBACK LabelProc(HWND label, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_SETTEXT: {
      // The default handling stores the text first, so the repaint that follows draws the new
      // text.
      const LRESULT result = ::DefWindowProcW(label, message, wparam, lparam);
      const RECT place = PlaceOf(label);
      ::InvalidateRect(::GetParent(label), &place, FALSE);
      return result;
    }
    case WM_SETFONT:
      ::SetWindowLongPtrW(label, GWLP_USERDATA, static_cast<LONG_PTR>(wparam));
      // The redraw flag in lparam decides whether to repaint now.
      if (LOWORD(lparam)) {
        const RECT place = PlaceOf(label);
        ::InvalidateRect(::GetParent(label), &place, FALSE);
      }
      return 0;
    case WM_GETFONT:
      return ::GetWindowLongPtrW(label, GWLP_USERDATA);
    default:
      return ::DefWindowProcW(label, message, wparam, lparam);
  }
}

}  // namespace

bool RegisterPaintedLabelClass(HINSTANCE instance) {
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  // Already registered in this process: its atom, returned by GetClassInfoExW, is reused for
  // IsLabel.
  if (ATOM atom = static_cast<ATOM>(::GetClassInfoExW(instance, kLabelClass, &window_class))) {
    g_label_atom = atom;
    return true;
  }
  window_class.lpfnWndProc = LabelProc;
  window_class.hInstance = instance;
  window_class.lpszClassName = kLabelClass;
  // Zero on failure, which leaves IsLabel matching nothing.
  g_label_atom = ::RegisterClassExW(&window_class);
  return g_label_atom != 0;
}

HWND CreatePaintedLabel(HWND panel, int id, const wchar_t* text, DWORD style, RECT place, HFONT font) {
  // Never WS_VISIBLE: the panel paints it.
  HWND label = ::CreateWindowExW(0, kLabelClass, text, WS_CHILD | style, place.left, place.top,
                                 place.right - place.left, place.bottom - place.top, panel,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                 reinterpret_cast<HINSTANCE>(::GetWindowLongPtrW(panel, GWLP_HINSTANCE)), nullptr);
  // No repaint asked for: the label is new and its panel paints it when needed.
  if (label && font) ::SendMessageW(label, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  return label;
}

void PaintLabels(HWND panel, HDC dc, const RECT& dirty) {
  // Walks every direct child of the panel, skipping anything not of the label class.
  for (HWND child = ::GetWindow(panel, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    if (!IsLabel(child)) continue;
    const RECT place = PlaceOf(child);
    RECT overlap;
    // Only labels meeting the dirty rectangle are drawn.
    if (::IntersectRect(&overlap, &place, &dirty)) PaintLabel(panel, child, dc);
  }
}

HWND NotifyingLabelAt(HWND panel, POINT at) {
  for (HWND child = ::GetWindow(panel, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    if (!IsLabel(child) || !(::GetWindowLongPtrW(child, GWL_STYLE) & SS_NOTIFY)) continue;
    const RECT place = PlaceOf(child);
    // The first notifying label in child order that contains the point wins.
    if (::PtInRect(&place, at)) return child;
  }
  return nullptr;
}

}  // namespace morvalen::client::win32
