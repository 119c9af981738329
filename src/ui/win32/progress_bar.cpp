/*
 * Implements a progress bar window class whose range and position live in a heap Range. That Range
 * is bound to the window on WM_NCCREATE and freed on WM_NCDESTROY. The PBM_ messages read or
 * change the Range and invalidate the window; WM_PAINT then draws a track, a fill in proportion to
 * the position within the range, and a border. Values are stored exactly as given, and clamping
 * happens only when the fill is drawn.
 */
#include "ui/win32/progress_bar.h"

#include <commctrl.h>

#include <memory>

#include "platform/win32/unique_gdi.h"
#include "ui/win32/child_window.h"
#include "ui/win32/dark_style.h"
#include "ui/win32/window_class.h"

namespace morvalen::ui::win32 {
namespace {

constexpr wchar_t kProgressClass[] = L"MorvalenProgress";

// All values start at zero, so a new bar draws an empty track until a range is set, because a span
// of 0 skips the fill.
struct Range {
  int low = 0, high = 0, position = 0;
};

Range* RangeOf(HWND bar) { return reinterpret_cast<Range*>(::GetWindowLongPtrW(bar, GWLP_USERDATA)); }

void Paint(HWND bar, const Range& range) {
  const platform::win32::PaintDc painting(bar);
  const HDC dc = painting.get();
  RECT area;
  ::GetClientRect(bar, &area);
  platform::win32::UniqueBrush track(::CreateSolidBrush(kTrackColour));
  platform::win32::UniqueBrush fill(::CreateSolidBrush(kAccentColour));
  platform::win32::UniqueBrush edge(::CreateSolidBrush(kBorderColour));
  ::FillRect(dc, &area, track ? track.get() : ::GetSysColorBrush(COLOR_BTNSHADOW));
  // The subtraction is done in long long so that high minus low cannot overflow; for example, low
  // = INT_MIN and high = INT_MAX gives a span of about 4.29e9.
  const long long span = static_cast<long long>(range.high) - range.low;
  // Nothing is filled when the range is empty or inverted, or when the position is at or below
  // low.
  if (span > 0 && range.position > range.low) {
    const long long done = static_cast<long long>(range.position) - range.low;
    RECT filled = area;
    // The fill sits one pixel inside the border that is framed afterwards.
    InflateRect(&filled, -1, -1);
    // A position beyond high is clamped to a full bar. Example: an area 102 pixels wide gives a
    // 100-pixel inner width; with low 0, high 200 and position 50, the fill is 100*50/200 = 25
    // pixels.
    filled.right = filled.left + static_cast<LONG>((filled.right - filled.left) * (done > span ? span : done) / span);
    ::FillRect(dc, &filled, fill ? fill.get() : ::GetSysColorBrush(COLOR_HIGHLIGHT));
  }
  if (edge) ::FrameRect(dc, &area, edge.get());
}

LRESULT CALLBACK ProgressProc(HWND bar, UINT message, WPARAM wparam, LPARAM lparam) {
  Range* range = RangeOf(bar);
  switch (message) {
    // The Range is attached on the first message, so later messages find it. The break lets
    // DefWindowProc answer WM_NCCREATE so that creation goes on.
    case WM_NCCREATE:
      ::SetWindowLongPtrW(bar, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(std::make_unique<Range>().release()));
      break;
    case WM_NCDESTROY: {
      std::unique_ptr<Range> owned(range);
      ::SetWindowLongPtrW(bar, GWLP_USERDATA, 0);
      break;
    }
    case WM_ERASEBKGND:
      // WM_PAINT fills the whole client area, so no separate erase is done.
      return 1;
    case WM_PAINT:
      if (range) {
        Paint(bar, *range);
        return 0;
      }
      break;
    case PBM_SETRANGE32:
      if (range) {
        const Range old = *range;
        range->low = static_cast<int>(wparam);
        range->high = static_cast<int>(lparam);
        ::InvalidateRect(bar, nullptr, FALSE);
        // Answers with the previous low in the low word and the previous high in the high word.
        return MAKELRESULT(old.low, old.high);
      }
      break;
    case PBM_SETPOS:
      if (range) {
        const int old = range->position;
        // The position is stored unclamped; painting limits the fill to the range.
        range->position = static_cast<int>(wparam);
        ::InvalidateRect(bar, nullptr, FALSE);
        return old;
      }
      break;
    case PBM_GETPOS:
      return range ? range->position : 0;
    // A nonzero wparam returns low and zero returns high. The PBRANGE is filled only when lparam
    // is not null.
    case PBM_GETRANGE:
      if (!range) return 0;
      if (lparam) {
        auto* out = reinterpret_cast<PBRANGE*>(lparam);
        out->iLow = range->low;
        out->iHigh = range->high;
      }
      return wparam ? range->low : range->high;
    default:
      break;
  }
  return ::DefWindowProcW(bar, message, wparam, lparam);
}

}  // namespace

bool RegisterProgressBarClass(HINSTANCE instance) {
  return RegisterWindowClass(instance, {.name = kProgressClass, .procedure = ProgressProc}) != 0;
}

HWND CreateProgressBar(HWND parent, int id, RECT place) {
  return CreateChild(parent, kProgressClass, L"", WS_VISIBLE, id, place);
}

}  // namespace morvalen::ui::win32
