// Labels painted by their panel: named and read like static controls, drawn
// in the colours their parent gives, repainted when their text changes, and
// reporting double-clicks only when they notify.
#include "ui/win32/painted_label.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/win32/dark_style.h"
#include "ui/win32/panel_window.h"

namespace morvalen::ui::win32 {
namespace {

// kBack is the parent's brush colour and kInk its text colour; they differ from each other and
// from the white fill, so InkColumns can tell background, text and untouched pixels apart one
// pixel at a time.
constexpr COLORREF kBack = RGB(200, 0, 0), kInk = RGB(0, 0, 255);
// The panel's size, and also the size of the bitmap InkColumns paints into, so its column indices
// run from 0 to kWidth - 1.
constexpr int kWidth = 200, kHeight = 60;

// State the parent window procedure reaches through GWLP_USERDATA: every WM_COMMAND it receives as
// (id, notification), and the brush it hands out for static colours, which TearDown deletes.
struct Parent {
  std::vector<std::pair<int, int>> commands;  // (id, notification)
  HBRUSH brush = ::CreateSolidBrush(kBack);
};

// Until SetUp stores the Parent pointer, GetWindowLongPtrW yields null and every message goes
// straight to DefWindowProcW; this covers the messages sent while the window is still being
// created.
LRESULT CALLBACK ParentProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* parent = reinterpret_cast<Parent*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  // Notifications are only recorded here and still fall through to DefWindowProcW.
  if (parent && message == WM_COMMAND) parent->commands.emplace_back(LOWORD(wparam), HIWORD(wparam));
  // Answers the colour query made while labels are painted: the ink colour is set on the DC passed
  // in wparam and the parent's brush is returned to fill the label's place.
  if (parent && message == WM_CTLCOLORSTATIC) {
    ::SetTextColor(reinterpret_cast<HDC>(wparam), kInk);
    return reinterpret_cast<LRESULT>(parent->brush);
  }
  return ::DefWindowProcW(window, message, wparam, lparam);
}

class PaintedLabelTest : public ::testing::Test {
 protected:
  // The panel class must be registered before CreatePanel, and the user data must point at parent_
  // before the panel exists so its colour queries find the Parent. RegisterClassW's result is
  // ignored, so a class left registered by an earlier test is simply reused.
  void SetUp() override {
    HINSTANCE instance = ::GetModuleHandleW(nullptr);
    WNDCLASSW window_class{};
    window_class.lpfnWndProc = ParentProc;
    window_class.hInstance = instance;
    window_class.lpszClassName = L"PaintedLabelTestParent";
    ::RegisterClassW(&window_class);
    ASSERT_TRUE(RegisterPanelClass(instance, style_));
    window_ = ::CreateWindowExW(0, window_class.lpszClassName, L"", WS_OVERLAPPEDWINDOW, 0, 0, 300, 120, nullptr,
                                nullptr, instance, nullptr);
    ASSERT_NE(window_, nullptr);
    ::SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&parent_));
    // The panel covers (0,0)-(kWidth,kHeight) of the parent, the same area InkColumns later
    // paints.
    panel_ = CreatePanel(window_, 1, {0, 0, kWidth, kHeight}, {}, true);
    ASSERT_NE(panel_, nullptr);
  }
  void TearDown() override {
    ::DestroyWindow(window_);
    ::DeleteObject(parent_.brush);
  }

  // Which columns of the row y hold ink after the panel's labels are painted
  // into a bitmap filled white.
  std::vector<bool> InkColumns(int y) const {
    HDC screen = ::GetDC(nullptr);
    HDC dc = ::CreateCompatibleDC(screen);
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, kWidth, kHeight);
    HGDIOBJ old = ::SelectObject(dc, bitmap);
    RECT all{0, 0, kWidth, kHeight};
    ::FillRect(dc, &all, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    PaintLabels(panel_, dc, all);
    std::vector<bool> ink(kWidth);
    // A pixel counts as ink when it is neither the background colour nor the white fill. For
    // example, with right-aligned text, columns 0 to 99 hold only kBack and stay false.
    for (int x = 0; x < kWidth; ++x) ink[x] = ::GetPixel(dc, x, y) != kBack && ::GetPixel(dc, x, y) != RGB(255, 255, 255);
    // Column 1 serves as a background sample: it is kBack only if the label's place was filled
    // with the parent's brush. backs_ is mutable so this const helper can report it.
    backs_ = ::GetPixel(dc, 1, y) == kBack;
    ::SelectObject(dc, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(dc);
    ::ReleaseDC(nullptr, screen);
    return ink;
  }
  // Checks the half-open range [from, to) of columns.
  static bool AnyInk(const std::vector<bool>& ink, int from, int to) {
    for (int x = from; x < to; ++x)
      if (ink[x]) return true;
    return false;
  }

  DarkStyle style_;
  Parent parent_;
  HWND window_ = nullptr, panel_ = nullptr;
  mutable bool backs_ = false;
};

TEST_F(PaintedLabelTest, IsNamedSetAndReadLikeAStaticControlButNeverShown) {
  // The label is a real child window with id 121, so GetDlgItem finds it and its text and font
  // answer as a static control's would; it stays invisible because the panel paints it.
  HWND label = CreatePaintedLabel(panel_, 121, L"[\uC804\uCCB4]", SS_CENTERIMAGE, {4, 4, 60, 22}, style_.UiFont());
  ASSERT_EQ(::GetDlgItem(panel_, 121), label);
  wchar_t text[16] = {};
  ::GetWindowTextW(label, text, 16);
  EXPECT_STREQ(text, L"[\uC804\uCCB4]");
  EXPECT_EQ(reinterpret_cast<HFONT>(::SendMessageW(label, WM_GETFONT, 0, 0)), style_.UiFont());
  EXPECT_FALSE(::IsWindowVisible(label));
}

TEST_F(PaintedLabelTest, NewTextRepaintsItsPlaceOnThePanel) {
  // Starts empty so that the later text change is the only thing that can invalidate the label's
  // place.
  HWND label = CreatePaintedLabel(panel_, 121, L"", SS_CENTERIMAGE, {40, 10, 100, 30}, nullptr);
  ::ShowWindow(window_, SW_SHOWNOACTIVATE);  // a hidden window collects no repaints
  ::UpdateWindow(window_);
  ::ValidateRect(panel_, nullptr);
  ::SetWindowTextW(label, L"33%");
  RECT dirty{};
  // ValidateRect above emptied the panel's update region. The rectangle read here is therefore
  // exactly what setting "33%" invalidated, which must be the label's place {40, 10, 100, 30}.
  ASSERT_TRUE(::GetUpdateRect(panel_, &dirty, FALSE));
  EXPECT_EQ(dirty.left, 40);
  EXPECT_EQ(dirty.top, 10);
  EXPECT_EQ(dirty.right, 100);
  EXPECT_EQ(dirty.bottom, 30);
}

TEST_F(PaintedLabelTest, DrawsOnItsParentsBrushAlignedAsItsStyleSays) {
  struct Case {
    DWORD style;
    bool ink_left, ink_right;
  };
  // The 200-wide label is split at column 100. Plain SS_CENTERIMAGE text starts at the left and
  // should leave ink only in columns 0 to 99; SS_RIGHT should move it into 100 to 199. The
  // expectations assume the text is narrower than half the label.
  for (const Case& c : {Case{SS_CENTERIMAGE, true, false}, Case{SS_CENTERIMAGE | SS_RIGHT, false, true}}) {
    SCOPED_TRACE(c.style);
    // Id 122 can be reused in every round because the label is destroyed at the end of the loop
    // body.
    HWND label = CreatePaintedLabel(panel_, 122, L"1,024 KB", c.style, {0, 0, kWidth, 20}, nullptr);
    // Row 10 is the middle of the 20-pixel-high label, where SS_CENTERIMAGE centres the text
    // vertically.
    const std::vector<bool> ink = InkColumns(10);
    EXPECT_TRUE(backs_) << "the place is filled with the parent's brush";
    EXPECT_EQ(AnyInk(ink, 0, kWidth / 2), c.ink_left);
    EXPECT_EQ(AnyInk(ink, kWidth / 2, kWidth), c.ink_right);
    ::DestroyWindow(label);
  }
  // With the last label destroyed, the white bitmap stays free of ink; backs_ is not checked
  // because no label fills anything.
  EXPECT_FALSE(AnyInk(InkColumns(10), 0, kWidth)) << "nothing is drawn without labels";
}

TEST_F(PaintedLabelTest, OnlyNotifyingLabelsReportDoubleClicks) {
  CreatePaintedLabel(panel_, 130, L"[\uD604\uC7AC]", SS_NOTIFY, {0, 0, 50, 20}, nullptr);
  CreatePaintedLabel(panel_, 131, L"50%", 0, {60, 0, 120, 20}, nullptr);
  // Three double-clicks: one inside the SS_NOTIFY label, one inside the plain label and one at
  // (150, 40), below both. Only the first becomes a WM_COMMAND, carrying id 130 and STN_DBLCLK in
  // the high word as ParentProc records them.
  for (POINT at : {POINT{10, 10}, POINT{70, 10}, POINT{150, 40}})
    ::SendMessageW(panel_, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(at.x, at.y));
  ASSERT_EQ(parent_.commands.size(), 1u);
  EXPECT_EQ(parent_.commands[0], std::make_pair(130, static_cast<int>(STN_DBLCLK)));
}

}  // namespace
}  // namespace morvalen::ui::win32
