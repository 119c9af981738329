// Hover hints made late: nothing given before the tooltip exists is lost,
// and the tooltip exists only once asked for.
#include "ui/win32/hints.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <string>

namespace morvalen::ui::win32 {
namespace {

// Each test gets a top-level STATIC window with three child STATIC controls, all destroyed with
// the parent in TearDown.
class HintsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = ::CreateWindowExW(0, L"STATIC", L"hints test", WS_OVERLAPPEDWINDOW, 0, 0, 300, 100, nullptr, nullptr,
                                ::GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(window_, nullptr);
    for (HWND& control : controls_) {
      control = ::CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, 50, 20, window_, nullptr,
                                  ::GetModuleHandleW(nullptr), nullptr);
      ASSERT_NE(control, nullptr);
    }
  }
  void TearDown() override { ::DestroyWindow(window_); }

  // The tooltip owned by the test window, or nullptr.
  HWND Tooltip() const {
    // Tooltips are top-level windows, so all of them are walked and the one owned by the test
    // window is picked.
    for (HWND w = ::FindWindowExW(nullptr, nullptr, TOOLTIPS_CLASSW, nullptr); w;
         w = ::FindWindowExW(nullptr, w, TOOLTIPS_CLASSW, nullptr)) {
      if (::GetWindow(w, GW_OWNER) == window_) return w;
    }
    return nullptr;
  }
  // Looks up the tool by the pair of the parent window and the control's handle as uId, and reads
  // its text into an 80-character buffer.
  std::wstring TextOf(HWND tooltip, HWND control) const {
    wchar_t text[80] = {0};
    TOOLINFOW tool{};
    tool.cbSize = TTTOOLINFOW_V2_SIZE;
    tool.hwnd = window_;
    tool.uId = reinterpret_cast<UINT_PTR>(control);
    tool.lpszText = text;
    ::SendMessageW(tooltip, TTM_GETTEXTW, std::size(text), reinterpret_cast<LPARAM>(&tool));
    return text;
  }

  HWND window_ = nullptr;
  HWND controls_[3] = {};
};

TEST_F(HintsTest, HintsGivenBeforeTheTooltipExistsAreAllInIt) {
  Hints hints;
  hints.Add(window_, controls_[0], L"\uB354\uBE14 \uD074\uB9AD \uC2DC \uB85C\uADF8 \uD3F4\uB354 \uC5F4\uAE30");
  // An empty hint whose text is set only afterwards must still reach the tooltip with the later
  // text.
  hints.Add(window_, controls_[1], L"");
  hints.SetText(controls_[1], L"  [07] step");
  EXPECT_EQ(Tooltip(), nullptr) << "no tooltip before it is asked for";

  hints.Show(nullptr);
  HWND tooltip = Tooltip();
  ASSERT_NE(tooltip, nullptr);
  // Exactly the two hints given before Show, nothing doubled.
  EXPECT_EQ(::SendMessageW(tooltip, TTM_GETTOOLCOUNT, 0, 0), 2);
  EXPECT_EQ(TextOf(tooltip, controls_[0]), L"\uB354\uBE14 \uD074\uB9AD \uC2DC \uB85C\uADF8 \uD3F4\uB354 \uC5F4\uAE30");
  EXPECT_EQ(TextOf(tooltip, controls_[1]), L"  [07] step");

  // Afterwards, hints and their changes go to the tooltip at once.
  hints.Add(window_, controls_[2], L"later");
  // Changed after the tooltip exists, so the tooltip must show the new text at once.
  hints.SetText(controls_[1], L"  [08] next");
  EXPECT_EQ(::SendMessageW(tooltip, TTM_GETTOOLCOUNT, 0, 0), 3);
  EXPECT_EQ(TextOf(tooltip, controls_[2]), L"later");
  EXPECT_EQ(TextOf(tooltip, controls_[1]), L"  [08] next");

  hints.Show(nullptr);
  EXPECT_EQ(::SendMessageW(Tooltip(), TTM_GETTOOLCOUNT, 0, 0), 3) << "a second Show makes nothing new";
}

// The label is 44 by 18 at (60, 30) in its parent, so its tool rectangle must be 60, 30, 104, 48.
TEST_F(HintsTest, AHintOfALabelDrawnByItsParentCoversItsPlace) {
  // Never shown: the tooltip cannot watch its window, only its parent there.
  HWND label = ::CreateWindowExW(0, L"STATIC", L"[file]", WS_CHILD, 60, 30, 44, 18, window_, nullptr,
                                 ::GetModuleHandleW(nullptr), nullptr);
  Hints hints;
  hints.AddAtPlace(window_, label, L"double-click");
  hints.Show(nullptr);
  TOOLINFOW tool{};
  tool.cbSize = TTTOOLINFOW_V2_SIZE;
  tool.hwnd = window_;
  tool.uId = reinterpret_cast<UINT_PTR>(label);
  ASSERT_TRUE(::SendMessageW(Tooltip(), TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&tool)));
  // A place tool is identified by rectangle, not by watching the label's window.
  EXPECT_FALSE(tool.uFlags & TTF_IDISHWND);
  EXPECT_EQ(tool.rect.left, 60);
  EXPECT_EQ(tool.rect.top, 30);
  EXPECT_EQ(tool.rect.right, 104);
  EXPECT_EQ(tool.rect.bottom, 48);
  EXPECT_EQ(TextOf(Tooltip(), label), L"double-click");
}

}  // namespace
}  // namespace morvalen::ui::win32
