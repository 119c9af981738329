// The terminal's result list: read back through the list box messages a
// reader of the lines uses, and scrolled while the lines do not fit.
#include "approval/win32/result_list.h"

#include <gtest/gtest.h>

#include <string>

namespace morvalen::approval::win32 {
namespace {

// Lines are added and read only through list box messages. DestroyWindow on the parent in TearDown
// also destroys the list, as its child.
class ResultListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    parent_ = ::CreateWindowExW(0, L"STATIC", L"result list test", WS_OVERLAPPEDWINDOW, 0, 0, 600, 200, nullptr,
                                nullptr, ::GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(parent_, nullptr);
    // The terminal's size: 92 pixels high, a handful of lines.
    list_ = CreateResultList(parent_, 10, 10, 520, 92, 7);
    ASSERT_NE(list_, nullptr);
    ::SendMessageW(list_, WM_SETFONT, reinterpret_cast<WPARAM>(::GetStockObject(DEFAULT_GUI_FONT)), FALSE);
    ::ShowWindow(parent_, SW_SHOWNOACTIVATE);
  }
  void TearDown() override { ::DestroyWindow(parent_); }

  LRESULT Add(const std::wstring& line) {
    return ::SendMessageW(list_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
  }
  std::wstring Line(WPARAM index) {
    const LRESULT length = ::SendMessageW(list_, LB_GETTEXTLEN, index, 0);
    if (length == LB_ERR) return L"<LB_ERR>";
    // The buffer is one longer than the reported length and pre-filled with '#'. If LB_GETTEXT
    // failed to write the closing NUL, the check below sees a '#'.
    std::wstring text(static_cast<size_t>(length) + 1, L'#');
    EXPECT_EQ(::SendMessageW(list_, LB_GETTEXT, index, reinterpret_cast<LPARAM>(text.data())), length);
    EXPECT_EQ(text.back(), L'\0') << "LB_GETTEXT ends the text";
    text.pop_back();
    return text;
  }
  SCROLLINFO Bar() {
    ::UpdateWindow(list_);  // the bar follows the lines when they are painted
    SCROLLINFO info{sizeof info, SIF_ALL, 0, 0, 0, 0, 0};
    ::GetScrollInfo(list_, SB_VERT, &info);
    return info;
  }

  HWND parent_ = nullptr, list_ = nullptr;
};

TEST_F(ResultListTest, LinesReadBackAsAListBoxGivesThem) {
  const std::wstring accepted = L"\uC2B9\uC778\uC694\uCCAD\uC774 \uC815\uC0C1\uCC98\uB9AC \uB418\uC5C8\uC2B5\uB2C8\uB2E4";
  EXPECT_EQ(Add(accepted), 0);
  EXPECT_EQ(Add(L""), 1);
  EXPECT_EQ(Add(L"\uC2B9\uC778\uBC88\uD638   : 00000001"), 2);
  EXPECT_EQ(::SendMessageW(list_, LB_GETCOUNT, 0, 0), 3);
  EXPECT_EQ(Line(0), accepted);
  EXPECT_EQ(Line(1), L"");
  EXPECT_EQ(Line(2), L"\uC2B9\uC778\uBC88\uD638   : 00000001");
  EXPECT_EQ(Line(3), L"<LB_ERR>");
  wchar_t untouched[4] = L"xyz";
  // Index 3 is one past the three lines. The call must return LB_ERR and leave the buffer as it
  // was.
  EXPECT_EQ(::SendMessageW(list_, LB_GETTEXT, 3, reinterpret_cast<LPARAM>(untouched)), LB_ERR);
  EXPECT_STREQ(untouched, L"xyz");

  ::SendMessageW(list_, LB_RESETCONTENT, 0, 0);
  EXPECT_EQ(::SendMessageW(list_, LB_GETCOUNT, 0, 0), 0);
  EXPECT_EQ(Line(0), L"<LB_ERR>");
}

TEST_F(ResultListTest, ScrollsOnlyWhileTheLinesDoNotFit) {
  for (int i = 0; i < 3; ++i) Add(L"line " + std::to_wstring(i));
  SCROLLINFO few = Bar();
  // The lines fit when the range size, nMax - nMin + 1, is no larger than the page.
  EXPECT_LE(few.nMax - few.nMin + 1, static_cast<int>(few.nPage)) << "three lines fit: nothing to scroll";

  for (int i = 3; i < 20; ++i) Add(L"line " + std::to_wstring(i));
  SCROLLINFO many = Bar();
  // Twenty lines give the range 0 to 19.
  EXPECT_EQ(many.nMax, 19);
  ASSERT_GT(many.nPage, 0u);
  ASSERT_LT(many.nPage, 20u);
  const LRESULT last_top = 20 - static_cast<LRESULT>(many.nPage);

  ::SendMessageW(list_, WM_VSCROLL, SB_BOTTOM, 0);
  EXPECT_EQ(::SendMessageW(list_, LB_GETTOPINDEX, 0, 0), last_top);
  ::SendMessageW(list_, WM_VSCROLL, SB_LINEDOWN, 0);
  EXPECT_EQ(::SendMessageW(list_, LB_GETTOPINDEX, 0, 0), last_top) << "no scrolling past the last line";
  ::SendMessageW(list_, WM_VSCROLL, SB_PAGEUP, 0);
  // Page up moves one page; with a page of 5, from 15 to 10.
  EXPECT_EQ(::SendMessageW(list_, LB_GETTOPINDEX, 0, 0), last_top - static_cast<LRESULT>(many.nPage));
  ::SendMessageW(list_, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0);
  // One wheel notch of WHEEL_DELTA scrolls three lines: 10 becomes 7 in the example.
  EXPECT_EQ(::SendMessageW(list_, LB_GETTOPINDEX, 0, 0), last_top - static_cast<LRESULT>(many.nPage) - 3);

  // A new response starts at its first line.
  ::SendMessageW(list_, LB_RESETCONTENT, 0, 0);
  Add(L"again");
  EXPECT_EQ(::SendMessageW(list_, LB_GETTOPINDEX, 0, 0), 0);
  // After the reset, the bar's range covers only the single new line.
  EXPECT_EQ(Bar().nMax, 0);
}

}  // namespace
}  // namespace morvalen::approval::win32
