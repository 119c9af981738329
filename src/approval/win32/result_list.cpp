/*
 * Keeps the lines in a ListData that the window owns through GWLP_USERDATA, made on WM_NCCREATE
 * and freed on WM_NCDESTROY, and answers the list box messages from it. Adding, clearing, resizing
 * and font changes only clamp the first shown line, mark the scroll bar stale and invalidate. The
 * next WM_PAINT brings the bar up to date once and then draws the visible lines. Scrolling moves
 * the first shown line and the bar position directly, then repaints.
 */
#include "approval/win32/result_list.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "approval/win32/window_kit.h"

namespace morvalen::approval::win32 {
namespace {

constexpr int kTextInset = 2;  // from the inner edge to the text, as a list box draws it
constexpr int kWheelLines = 3;

struct ListData {
  std::vector<std::wstring> lines;
  HFONT font = nullptr;
  // Replaced by the font's tmHeight on WM_SETFONT and never below 1, because VisibleLines divides
  // by it.
  int line_height = 16;
  int top = 0;  // the first line shown
  bool bar_stale = true;
};

ListData* Data(HWND list) { return reinterpret_cast<ListData*>(::GetWindowLongPtrW(list, GWLP_USERDATA)); }

int VisibleLines(HWND list, const ListData& data) {
  RECT area;
  ::GetClientRect(list, &area);
  // At least one, so paging always moves: a 100-pixel client area with 16-pixel lines shows 6.
  return std::max(1, static_cast<int>(area.bottom - area.top) / data.line_height);
}

int LastTop(HWND list, const ListData& data) {
  // The largest first line that still fills the view: 10 lines with 6 visible give 4, and 0 when
  // all lines fit.
  return std::max(0, static_cast<int>(data.lines.size()) - VisibleLines(list, data));
}

// The bar stays in the frame, disabled while every line fits: showing and
// hiding it would change the frame, the expensive part of an update. It is
// brought up to date once per painting, not once per line.
void MarkScrollBarStale(HWND list, ListData& data) {
  // Keeps the view filled after lines are removed or the area grows.
  data.top = std::clamp(data.top, 0, LastTop(list, data));
  data.bar_stale = true;
}

void UpdateScrollBar(HWND list, ListData& data) {
  if (!data.bar_stale) return;
  data.bar_stale = false;
  // SIF_DISABLENOSCROLL keeps the bar shown but disabled when the page covers the whole range
  // 0..count-1.
  SCROLLINFO info{sizeof info, SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL, 0,
                  std::max(0, static_cast<int>(data.lines.size()) - 1), static_cast<UINT>(VisibleLines(list, data)),
                  data.top, 0};
  ::SetScrollInfo(list, SB_VERT, &info, TRUE);
}

void ScrollTo(HWND list, ListData& data, int top) {
  top = std::clamp(top, 0, LastTop(list, data));
  if (top == data.top) return;
  // Only the position changes here; range and page stay as they are, so the bar is not marked
  // stale.
  data.top = top;
  ::SetScrollPos(list, SB_VERT, top, TRUE);
  ::InvalidateRect(list, nullptr, FALSE);
}

void OnScroll(HWND list, ListData& data, int request) {
  const int page = VisibleLines(list, data);
  switch (request) {
    case SB_LINEUP: return ScrollTo(list, data, data.top - 1);
    case SB_LINEDOWN: return ScrollTo(list, data, data.top + 1);
    case SB_PAGEUP: return ScrollTo(list, data, data.top - page);
    case SB_PAGEDOWN: return ScrollTo(list, data, data.top + page);
    case SB_TOP: return ScrollTo(list, data, 0);
    case SB_BOTTOM: return ScrollTo(list, data, LastTop(list, data));
    // Reads nTrackPos, which is 32-bit, rather than the 16-bit position carried in the message.
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
      SCROLLINFO info{sizeof info, SIF_TRACKPOS, 0, 0, 0, 0, 0};
      ::GetScrollInfo(list, SB_VERT, &info);
      return ScrollTo(list, data, info.nTrackPos);
    }
    default: return;
  }
}

void SetFont(HWND list, ListData& data, HFONT font) {
  data.font = font;
  HDC dc = ::GetDC(list);
  HGDIOBJ old = ::SelectObject(dc, font ? font : ::GetStockObject(SYSTEM_FONT));
  TEXTMETRICW metrics{};
  if (::GetTextMetricsW(dc, &metrics)) data.line_height = std::max(1, static_cast<int>(metrics.tmHeight));
  ::SelectObject(dc, old);
  ::ReleaseDC(list, dc);
  MarkScrollBarStale(list, data);
}

void Paint(HWND list, ListData& data) {
  UpdateScrollBar(list, data);
  PAINTSTRUCT paint;
  HDC dc = ::BeginPaint(list, &paint);
  RECT area;
  ::GetClientRect(list, &area);
  // Asks the parent for a brush and for the colours set on dc, as a list box would; with no brush
  // the window colour is used.
  auto brush = reinterpret_cast<HBRUSH>(::SendMessageW(::GetParent(list), WM_CTLCOLORLISTBOX,
                                                        reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(list)));
  ::FillRect(dc, &area, brush ? brush : ::GetSysColorBrush(COLOR_WINDOW));
  HGDIOBJ old = ::SelectObject(dc, data.font ? data.font : ::GetStockObject(SYSTEM_FONT));
  ::SetBkMode(dc, TRANSPARENT);
  // Each line is one line_height tall and inset kTextInset from both sides; ETO_CLIPPED keeps the
  // text inside it.
  RECT line = {area.left + kTextInset, area.top, area.right - kTextInset, area.top + data.line_height};
  // Stops at the bottom of the client area; a partly visible last line is drawn clipped.
  for (size_t i = static_cast<size_t>(data.top); i < data.lines.size() && line.top < area.bottom; ++i) {
    ::ExtTextOutW(dc, line.left, line.top, ETO_CLIPPED, &line, data.lines[i].c_str(),
                  static_cast<UINT>(data.lines[i].size()), nullptr);
    ::OffsetRect(&line, 0, data.line_height);
  }
  ::SelectObject(dc, old);
  ::EndPaint(list, &paint);
}

// Copies the line and a terminator into out and returns the length without the terminator, as
// LB_GETTEXT does; LB_ERR for a bad index or a null buffer.
LRESULT CopyLine(const ListData& data, WPARAM index, wchar_t* out) {
  if (index >= data.lines.size() || !out) return LB_ERR;
  const std::wstring& text = data.lines[index];
  std::copy(text.begin(), text.end(), out);
  out[text.size()] = L'\0';
  return static_cast<LRESULT>(text.size());
}

LRESULT OnListMessage(HWND list, ListData& data, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case LB_ADDSTRING:
      // Lines are appended in order and never sorted; a null string adds an empty line. The result
      // is the new line's index.
      data.lines.emplace_back(lparam ? reinterpret_cast<const wchar_t*>(lparam) : L"");
      MarkScrollBarStale(list, data);
      ::InvalidateRect(list, nullptr, FALSE);
      return static_cast<LRESULT>(data.lines.size() - 1);
    case LB_RESETCONTENT:
      data.lines.clear();
      data.top = 0;
      MarkScrollBarStale(list, data);
      ::InvalidateRect(list, nullptr, FALSE);
      return 0;
    case LB_GETCOUNT:
      return static_cast<LRESULT>(data.lines.size());
    case LB_GETTEXTLEN:
      return wparam < data.lines.size() ? static_cast<LRESULT>(data.lines[wparam].size()) : LB_ERR;
    case LB_GETTEXT:
      return CopyLine(data, wparam, reinterpret_cast<wchar_t*>(lparam));
    case LB_GETTOPINDEX:
      return data.top;
    case WM_SETFONT:
      SetFont(list, data, reinterpret_cast<HFONT>(wparam));
      if (LOWORD(lparam)) ::InvalidateRect(list, nullptr, FALSE);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(data.font);
    case WM_SIZE:
      MarkScrollBarStale(list, data);
      ::InvalidateRect(list, nullptr, FALSE);
      return 0;
    case WM_VSCROLL:
      OnScroll(list, data, LOWORD(wparam));
      return 0;
    case WM_MOUSEWHEEL:
      // A positive delta (wheel pushed away) moves up. One notch of 120 moves 3 lines, and a delta
      // under 120 moves none, because the division truncates.
      ScrollTo(list, data, data.top - GET_WHEEL_DELTA_WPARAM(wparam) / WHEEL_DELTA * kWheelLines);
      return 0;
    case WM_ERASEBKGND:
      return 1;  // painted whole in WM_PAINT
    case WM_PAINT:
      Paint(list, data);
      return 0;
    default:
      return ::DefWindowProcW(list, message, wparam, lparam);
  }
}

LRESULT CALLBACK ResultListProc(HWND list, UINT message, WPARAM wparam, LPARAM lparam) {
  // Messages that arrive before WM_NCCREATE find no data and go to DefWindowProcW below.
  if (message == WM_NCCREATE)
    ::SetWindowLongPtrW(list, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(std::make_unique<ListData>().release()));
  ListData* data = Data(list);
  if (message == WM_NCDESTROY) {
    // The data is freed when this block ends; the check below keeps it from being used afterwards.
    std::unique_ptr<ListData> owned(data);
    ::SetWindowLongPtrW(list, GWLP_USERDATA, 0);
  }
  if (!data || message == WM_NCDESTROY) return ::DefWindowProcW(list, message, wparam, lparam);
  try {
    return OnListMessage(list, *data, message, wparam, lparam);
  } catch (...) {
    return 0;  // nothing may leave a window procedure; a line that could not be kept is not shown
  }
}

}  // namespace

HWND CreateResultList(HWND parent, int x, int y, int width, int height, int id) {
  RegisterWindowClass(kResultListClass, ResultListProc);  // a second registration fails harmlessly
  // WS_BORDER gives the one-pixel border and WS_VSCROLL the frame's bar; the id becomes the child
  // window's identifier.
  return ::CreateWindowExW(0, kResultListClass, L"", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL, x, y, width, height,
                           parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), ::GetModuleHandleW(nullptr), nullptr);
}

}  // namespace morvalen::approval::win32
