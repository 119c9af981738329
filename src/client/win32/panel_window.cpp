/*
 * Defines the panel window class that draws pnlMain and the other containers. Each panel owns a
 * PanelData with its look and an optional handler, made in CreatePanel and freed at WM_NCDESTROY.
 * WM_PAINT fills the panel with its surface brush from the process-wide style, draws its pictures,
 * paints its labels and frames it with a flat border. Notifications and colour requests from its
 * children go to the handler first and then to the parent window, and double-clicks on notifying
 * labels are turned into STN_DBLCLK commands. RegisterPanelClass must run first, since it sets the
 * style and registers the label class.
 */
#include "client/win32/panel_window.h"

#include <windowsx.h>

#include <memory>
#include <utility>

#include "client/win32/painted_label.h"

namespace morvalen::client::win32 {
namespace {

constexpr wchar_t kPanelClass[] = L"MorvalenPanel";
// Paint reads it on every paint, so it must outlive every panel.
const DarkStyle* g_style = nullptr;  // one style per process, set at registration

struct PanelData {
  PanelLook look;
  PanelHandler* handler = nullptr;
};

// nullptr before CreatePanel stores the data and after WM_NCDESTROY clears it.
PanelData* Data(HWND panel) { return reinterpret_cast<PanelData*>(::GetWindowLongPtrW(panel, GWLP_USERDATA)); }

void Paint(HWND panel, const PanelData& data) {
  PAINTSTRUCT paint;
  HDC dc = ::BeginPaint(panel, &paint);
  RECT area;
  ::GetClientRect(panel, &area);
  ::FillRect(dc, &area, g_style->Brush(data.look.surface));
  for (const PanelPicture& picture : data.look.pictures) DrawPicture(dc, picture.place, picture.picture);
  // Labels come after the pictures, and the border last so nothing draws over it.
  PaintLabels(panel, dc, paint.rcPaint);
  if (data.look.flat_border) {
    // The border brush is made for this paint only and released when `border` goes out of scope.
    platform::win32::UniqueBrush border(::CreateSolidBrush(kBorderColour));
    if (border) ::FrameRect(dc, &area, border.get());
  }
  ::EndPaint(panel, &paint);
}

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
  // The last message a window gets: the data is freed here and the pointer cleared, then default
  // handling continues below.
  if (message == WM_NCDESTROY) {
    std::unique_ptr<PanelData> owned(data);
    ::SetWindowLongPtrW(panel, GWLP_USERDATA, 0);
  } else if (data && message == WM_ERASEBKGND) {
    // Messages sent while CreateWindowExW runs find no data yet and take the default path below.
    return 1;  // painted whole in WM_PAINT
  } else if (data && message == WM_PAINT) {
    Paint(panel, *data);
    return 0;
  } else if (data && message == WM_LBUTTONDBLCLK) {
    // A notifying label reports its double-click as a static control does.
    if (HWND label = NotifyingLabelAt(panel, {GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)}))
      return ::SendMessageW(panel, WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(label), STN_DBLCLK),
                            reinterpret_cast<LPARAM>(label));
    return 0;
  } else if (data && IsPassedOn(message)) {
    if (data->handler)
      if (auto answer = data->handler->OnPanelMessage(panel, message, wparam, lparam)) return *answer;
    // The parent, e.g. the main window, handles the command and colours children of its panels.
    return ::SendMessageW(::GetParent(panel), message, wparam, lparam);
  }
  return ::DefWindowProcW(panel, message, wparam, lparam);
}

}  // namespace

bool RegisterPanelClass(HINSTANCE instance, const DarkStyle& style) {
  // Set on every call, even when the class already exists, so the latest style is the one painted.
  g_style = &style;
  if (!RegisterPaintedLabelClass(instance)) return false;
  WNDCLASSEXW window_class{};
  // Already registered: the earlier registration stands.
  if (::GetClassInfoExW(instance, kPanelClass, &window_class)) return true;
  window_class.cbSize = sizeof window_class;
  // Without CS_DBLCLKS the panel would get two clicks instead of WM_LBUTTONDBLCLK.
  window_class.style = CS_DBLCLKS;  // for its notifying labels
  window_class.lpfnWndProc = PanelProc;
  window_class.hInstance = instance;
  window_class.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  window_class.lpszClassName = kPanelClass;
  return ::RegisterClassExW(&window_class) != 0;
}

HWND CreatePanel(HWND parent, int id, RECT place, PanelLook look, bool visible) {
  HWND panel = ::CreateWindowExW(0, kPanelClass, L"", WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | (visible ? WS_VISIBLE : 0),
                                 place.left, place.top, place.right - place.left, place.bottom - place.top, parent,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                 reinterpret_cast<HINSTANCE>(::GetWindowLongPtrW(parent, GWLP_HINSTANCE)), nullptr);
  // The panel takes ownership of the PanelData; the handler starts empty until SetPanelHandler.
  if (panel) ::SetWindowLongPtrW(panel, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(std::make_unique<PanelData>(PanelData{std::move(look), nullptr}).release()));
  return panel;
}

void SetPanelHandler(HWND panel, PanelHandler* handler) {
  // Does nothing for a window without panel data.
  if (PanelData* data = Data(panel)) data->handler = handler;
}

}  // namespace morvalen::client::win32
