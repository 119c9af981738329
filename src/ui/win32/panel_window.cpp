/*
 * Implements the panel window class. CreatePanel makes a child window and stores a heap PanelData,
 * holding its look and its handler, in the window's user data; PanelProc reads that data on each
 * message and deletes it on WM_NCDESTROY. WM_PAINT draws in layers: the style's surface brush,
 * then the pictures, then the painted labels, then the optional border, so each layer covers the
 * ones before it. Control messages go to the handler first and to the parent when the handler
 * gives no answer. RegisterPanelClass must run before any panel paints, because painting reads the
 * style it stores.
 */
#include "ui/win32/panel_window.h"

#include <windowsx.h>

#include <memory>
#include <utility>

#include "platform/win32/unique_gdi.h"
#include "ui/win32/child_window.h"
#include "ui/win32/painted_label.h"
#include "ui/win32/window_class.h"

namespace morvalen::ui::win32 {
namespace {

constexpr wchar_t kPanelClass[] = L"MorvalenPanel";
const DarkStyle* g_style = nullptr;  // one style per process, set at registration

// Owned by the panel through GWLP_USERDATA from CreatePanel until WM_NCDESTROY. The handler is not
// owned and starts as null.
struct PanelData {
  PanelLook look;
  PanelHandler* handler = nullptr;
};

// Null for messages that arrive before CreatePanel stores the data, such as WM_NCCREATE and
// WM_CREATE, and after WM_NCDESTROY clears it.
PanelData* Data(HWND panel) { return reinterpret_cast<PanelData*>(::GetWindowLongPtrW(panel, GWLP_USERDATA)); }

void Paint(HWND panel, const PanelData& data) {
  const platform::win32::PaintDc painting(panel);
  const HDC dc = painting.get();
  RECT area;
  ::GetClientRect(panel, &area);
  ::FillRect(dc, &area, g_style->Brush(data.look.surface));
  // Pictures are drawn in vector order, each into its own place, so a later picture covers an
  // earlier one where they overlap.
  for (const PanelPicture& picture : data.look.pictures) picture.draw(dc, picture.place);
  // Only labels that meet the dirty rectangle are painted. They come after the pictures, so a
  // label's brush fills over any picture beneath it.
  PaintLabels(panel, dc, painting.dirty());
  // The border is drawn last, over everything else. When no brush can be made, the border is
  // simply left out.
  if (data.look.flat_border) {
    platform::win32::UniqueBrush border(::CreateSolidBrush(kBorderColour));
    if (border) ::FrameRect(dc, &area, border.get());
  }
}

// These are the messages that child controls send to their parent; the panel forwards them instead
// of answering them itself.
bool IsPassedOn(UINT message) {
  switch (message) {
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_DRAWITEM:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORBTN:
      return true;
    default:
      return false;
  }
}

LRESULT CALLBACK PanelProc(HWND panel, UINT message, WPARAM wparam, LPARAM lparam) {
  PanelData* data = Data(panel);
  // WM_NCDESTROY is the last message a window gets. The unique_ptr frees the data, and clearing
  // the slot makes any later read see null rather than freed memory.
  if (message == WM_NCDESTROY) {
    std::unique_ptr<PanelData> owned(data);
    ::SetWindowLongPtrW(panel, GWLP_USERDATA, 0);
  } else if (data && message == WM_ERASEBKGND) {
    return 1;  // painted whole in WM_PAINT
  } else if (data && message == WM_PAINT) {
    Paint(panel, *data);
    return 0;
  } else if (data && message == WM_LBUTTONDBLCLK) {
    // A notifying label reports its double-click as a static control does.
    HWND label = NotifyingLabelAt(panel, {GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)});
    // WM_LBUTTONDBLCLK reaches the panel only because the class has CS_DBLCLKS. A double-click
    // that misses every notifying label is answered with 0.
    return label ? ReportDoubleClick(label) : 0;
  } else if (data && IsPassedOn(message)) {
    // A handler that returns nullopt falls through to the parent. SendMessage returns the parent's
    // result unchanged, such as the brush for WM_CTLCOLORSTATIC.
    if (data->handler)
      if (auto answer = data->handler->OnPanelMessage(panel, message, wparam, lparam)) return *answer;
    return ::SendMessageW(::GetParent(panel), message, wparam, lparam);
  }
  // Messages that arrive before the data is attached, and every message the panel does not handle
  // itself, get the default handling.
  return ::DefWindowProcW(panel, message, wparam, lparam);
}

}  // namespace

// The style is stored even if registration fails. The label class is registered first, and because
// of short-circuit evaluation the panel class is not registered when that step fails.
bool RegisterPanelClass(HINSTANCE instance, const DarkStyle& style) {
  g_style = &style;
  return RegisterPaintedLabelClass(instance) &&
         RegisterWindowClass(instance, {.name = kPanelClass,
                                        .procedure = PanelProc,
                                        .style = CS_DBLCLKS /* for its notifying labels */}) != 0;
}

HWND CreatePanel(HWND parent, int id, RECT place, PanelLook look, bool visible) {
  // WS_CLIPCHILDREN keeps the panel's surface fill from painting over its child controls.
  HWND panel = CreateChild(parent, kPanelClass, L"", WS_CLIPSIBLINGS | WS_CLIPCHILDREN | (visible ? WS_VISIBLE : 0),
                           id, place);
  // When creation fails, no data is allocated and null is returned.
  if (panel) {
    // The look is moved into the data, and release hands ownership to the window, which frees it
    // on WM_NCDESTROY.
    auto data = std::make_unique<PanelData>(PanelData{std::move(look), nullptr});
    ::SetWindowLongPtrW(panel, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(data.release()));
  }
  return panel;
}

// Does nothing on a window that has no panel data. The pointer is called on later messages, so it
// must stay valid for as long as it is set.
void SetPanelHandler(HWND panel, PanelHandler* handler) {
  if (PanelData* data = Data(panel)) data->handler = handler;
}

}  // namespace morvalen::ui::win32
