/*
 * Draws the client's pictures with GDI: a gradient word mark and an emblem for the logo panel, a
 * progress picture painted by its own window class, and the emblem rendered into an icon. Gradient
 * fills an area one scanline at a time. DrawEmblem scales a design made for an 82-pixel side to
 * the area's smaller side, and both the logo and the icon use it. GDI objects are held by unique
 * wrappers and selected through SelectGuard scopes. RegisterPictureClass has to succeed before
 * CreateProgressPicture can create a child of that class.
 */
#include "client/win32/pictures.h"

#include <algorithm>

#include "platform/win32/unique_gdi.h"
#include "ui/win32/child_window.h"
#include "ui/win32/dark_style.h"
#include "ui/win32/fonts.h"
#include "ui/win32/solid_fill.h"
#include "ui/win32/window_class.h"

namespace morvalen::client::win32 {
namespace {

using platform::win32::SelectGuard;
using platform::win32::UniqueBrush;
using platform::win32::UniqueFont;
using platform::win32::UniquePen;
using ui::win32::FillSolid;
using ui::win32::kAccentColour;
using ui::win32::kPanelColour;
using ui::win32::kTextColour;

// RegisterPictureClass and CreateProgressPicture both use this name, which is how the child window
// gets PictureProc.
constexpr wchar_t kPictureClass[] = L"MorvalenPicture";

// Vertical blend from `top` to `bottom`, one line at a time.
void Gradient(HDC dc, RECT area, COLORREF top, COLORREF bottom) {
  // A zero or negative height runs no iterations and draws nothing.
  const int height = area.bottom - area.top;
  for (int y = 0; y < height; ++y) {
    // Each channel is interpolated linearly. With height 5, y runs 0..4 and is divided by 4, so
    // the first line is exactly `top` and the last exactly `bottom`. With height 1 the divisor
    // becomes 1 instead of 0, which gives just `top`.
    auto mix = [&](int a, int b) { return a + (b - a) * y / (height > 1 ? height - 1 : 1); };
    RECT line{area.left, area.top + y, area.right, area.top + y + 1};
    FillSolid(dc, line, RGB(mix(GetRValue(top), GetRValue(bottom)), mix(GetGValue(top), GetGValue(bottom)),
                            mix(GetBValue(top), GetBValue(bottom))));
  }
}

// Two curved arrows chasing each other round a disk: the update emblem,
// scaled to the smaller side of the area (designed for 82 pixels).
void DrawEmblem(HDC dc, RECT area) {
  const int cx = (area.left + area.right) / 2, cy = (area.top + area.bottom) / 2;
  const int side = std::min(area.right - area.left, area.bottom - area.top);
  // Design sizes are scaled by side/82 with integer division and never drop below 1. At side 41
  // the radius 30 becomes 15 and the 2-pixel rim becomes 1.
  auto scaled = [side](int designed) { return std::max(1, designed * side / 82); };
  const int r = scaled(30), a = scaled(17);
  UniqueBrush disk(::CreateSolidBrush(RGB(40, 92, 160)));
  UniquePen rim(::CreatePen(PS_SOLID, scaled(2), kAccentColour));
  {
    SelectGuard use_brush(dc, disk.get());
    SelectGuard use_pen(dc, rim.get());
    ::Ellipse(dc, cx - r, cy - r, cx + r, cy + r);
  }
  UniquePen arrow(::CreatePen(PS_SOLID, scaled(5), kTextColour));
  UniqueBrush head(::CreateSolidBrush(kTextColour));
  SelectGuard use_pen(dc, arrow.get());
  const int gap = scaled(4);
  ::Arc(dc, cx - a, cy - a, cx + a, cy + a, cx + a, cy - gap, cx - gap, cy - a);  // upper right to top
  ::Arc(dc, cx - a, cy - a, cx + a, cy + a, cx - a, cy + gap, cx + gap, cy + a);  // lower left to bottom
  // The triangles use the solid head brush and a 1-pixel pen, so the heads are filled without
  // taking the thick arc pen's outline. These guards last to the end of the function.
  SelectGuard use_brush(dc, head.get());
  UniquePen thin(::CreatePen(PS_SOLID, 1, kTextColour));
  SelectGuard use_thin(dc, thin.get());
  // At the designed 82 pixels, h=7, back=10 and tip=20. Each head's base is a vertical segment on
  // the arc's radius line, and its tip points 10 pixels further along the direction of travel.
  const int h = scaled(7), back = scaled(10), tip = scaled(20);
  const POINT top_head[] = {{cx - back, cy - a - h}, {cx - back, cy - a + h}, {cx - tip, cy - a}};
  const POINT bottom_head[] = {{cx + back, cy + a - h}, {cx + back, cy + a + h}, {cx + tip, cy + a}};
  ::Polygon(dc, top_head, 3);
  ::Polygon(dc, bottom_head, 3);
}

// A downward arrow into a tray.
void DrawProgress(HDC dc, RECT area) {
  // Offsets here are fixed pixels rather than scaled. The shaft covers rows 1..7, the head rows
  // 8..14 and the tray rows 11..16, which fits an 18-pixel-high area.
  FillSolid(dc, area, kPanelColour);
  const int cx = (area.left + area.right) / 2;
  UniqueBrush blue(::CreateSolidBrush(kAccentColour));
  UniquePen edge(::CreatePen(PS_SOLID, 1, kAccentColour));
  SelectGuard use_brush(dc, blue.get());
  SelectGuard use_pen(dc, edge.get());
  // FillRect paints with the brush directly. Its right edge is exclusive, so the shaft spans
  // cx-2..cx+2, five pixels wide.
  RECT shaft{cx - 2, area.top + 1, cx + 3, area.top + 8};
  ::FillRect(dc, &shaft, blue.get());
  const POINT head[] = {{cx - 6, area.top + 8}, {cx + 6, area.top + 8}, {cx, area.top + 14}};
  ::Polygon(dc, head, 3);
  UniquePen tray(::CreatePen(PS_SOLID, 2, kTextColour));
  SelectGuard use_tray(dc, tray.get());
  // The tray is a U of four points, 20 pixels wide, drawn with the 2-pixel text-coloured pen.
  const POINT line[] = {{cx - 10, area.top + 11}, {cx - 10, area.top + 16}, {cx + 10, area.top + 16},
                        {cx + 10, area.top + 11}};
  ::Polyline(dc, line, 4);
}

// The picture class's window procedure. DrawProgress fills the whole client area itself, so
// WM_ERASEBKGND returns 1 and skips the default erase.
LRESULT CALLBACK PictureProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      const platform::win32::PaintDc painting(window);
      RECT area;
      ::GetClientRect(window, &area);
      DrawProgress(painting.get(), area);
      return 0;
    }
    // This message only arrives because the class is registered with CS_DBLCLKS.
    case WM_LBUTTONDBLCLK:
      ui::win32::ReportDoubleClick(window);
      return 0;
    default:
      return ::DefWindowProcW(window, message, wparam, lparam);
  }
}

}  // namespace

void DrawLogoMark(HDC dc, RECT area) {
  Gradient(dc, area, RGB(28, 62, 110), RGB(18, 36, 66));
  // A negative height asks GDI for a character height of 15 logical units rather than a cell
  // height.
  UniqueFont font(ui::win32::MakeFont({.face = L"Segoe UI",
                                       .height = -15,
                                       .weight = FW_BOLD,
                                       .quality = ANTIALIASED_QUALITY,
                                       .pitch_and_family = DEFAULT_PITCH}));
  // If MakeFont fails, the stock GUI font is selected instead, so the text is still drawn.
  SelectGuard use_font(dc, font ? static_cast<HGDIOBJ>(font.get()) : ::GetStockObject(DEFAULT_GUI_FONT));
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, kTextColour);
  ::DrawTextW(dc, L"MORVALEN", -1, &area, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

// The emblem's gradient starts with the colour the word mark's gradient ends with, so the two
// parts join without a seam when stacked.
void DrawLogoEmblem(HDC dc, RECT area) {
  Gradient(dc, area, RGB(18, 36, 66), RGB(33, 37, 43));
  DrawEmblem(dc, area);
}

bool RegisterPictureClass(HINSTANCE instance) {
  // RegisterWindowClass returning 0 is taken as failure.
  return ui::win32::RegisterWindowClass(instance,
                                        {.name = kPictureClass, .procedure = PictureProc, .style = CS_DBLCLKS}) != 0;
}

HWND CreateProgressPicture(HWND parent, int id, RECT place) {
  return ui::win32::CreateChild(parent, kPictureClass, L"", WS_VISIBLE, id, place);
}

HICON CreateProgramIcon(int size) {
  platform::win32::ScreenDc screen;
  HICON icon = nullptr;
  {
    platform::win32::UniqueDc memory(::CreateCompatibleDC(screen.get()));
    platform::win32::UniqueBitmap colour(::CreateCompatibleBitmap(screen.get(), size, size));
    platform::win32::UniqueBitmap mask(::CreateBitmap(size, size, 1, 1, nullptr));  // all opaque
    // If any of the three objects fails to be created, nothing is drawn and nullptr is returned.
    if (memory && colour && mask) {
      {
        // Each bitmap is selected in its own scope, so the colour bitmap is deselected from the
        // memory DC before the mask goes in.
        SelectGuard use_bitmap(memory.get(), colour.get());
        const RECT area{0, 0, size, size};
        FillSolid(memory.get(), area, RGB(18, 36, 66));
        DrawEmblem(memory.get(), area);
      }
      {
        SelectGuard use_mask(memory.get(), mask.get());
        ::PatBlt(memory.get(), 0, 0, size, size, BLACKNESS);
      }
      // TRUE makes an icon, and the hotspot fields are ignored for icons.
      ICONINFO info{TRUE, 0, 0, mask.get(), colour.get()};
      icon = ::CreateIconIndirect(&info);
    }
  }
  // The system copies the bitmaps into the icon, so the DC and bitmaps can be released at the end
  // of the scope above while the icon stays valid.
  return icon;
}

}  // namespace morvalen::client::win32
