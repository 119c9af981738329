// The log memo of the main window is made when its panel first opens: every
// line given before is in it, the newest in view, and later lines follow.
#include <gtest/gtest.h>

#include <string>

#include "client/win32/main_window.h"
#include "client/win32/main_window_ids.h"
#include "platform/win32/window_text.h"

namespace morvalen::client::win32 {
namespace {

using platform::win32::WindowText;

TEST(LogMemoTest, LinesBeforeThePanelOpensAreAllShownWithTheNewestInView) {
  auto view = Win32MainWindow::Create(::GetModuleHandleW(nullptr), false);
  ASSERT_NE(view, nullptr);
  HWND panel = ::GetDlgItem(view->Window(), kPnlLog);
  ASSERT_NE(panel, nullptr);

  std::wstring expected;
  for (int i = 1; i <= 40; ++i) {
    view->AppendLogLine("[CLIENT] line " + std::to_string(i));
    expected += (i > 1 ? L"\r\n" : L"") + (L"[CLIENT] line " + std::to_wstring(i));
  }
  view->SetLogPanel(false, {155, 176});
  EXPECT_EQ(::GetDlgItem(panel, kMLog), nullptr) << "not made while the panel stays shut";

  view->SetLogPanel(true, {155, 176});
  HWND memo = ::GetDlgItem(panel, kMLog);
  ASSERT_NE(memo, nullptr);
  EXPECT_EQ(WindowText(memo), expected);
  const auto lines = ::SendMessageW(memo, EM_GETLINECOUNT, 0, 0);
  const auto first = ::SendMessageW(memo, EM_GETFIRSTVISIBLELINE, 0, 0);
  RECT area;
  ::SendMessageW(memo, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&area));
  const LRESULT last_line_start = ::SendMessageW(memo, EM_LINEINDEX, lines - 1, 0);
  const LRESULT at = ::SendMessageW(memo, EM_POSFROMCHAR, static_cast<WPARAM>(last_line_start), 0);
  EXPECT_GT(first, 0) << "scrolled down";
  EXPECT_LT(static_cast<short>(HIWORD(at)), area.bottom) << "the newest line is in view";

  view->AppendLogLine("[SERVER] later");
  EXPECT_EQ(WindowText(memo), expected + L"\r\n[SERVER] later");
  view->SetLogPanel(false, {155, 176});
  view->SetLogPanel(true, {155, 131});
  EXPECT_EQ(::GetDlgItem(panel, kMLog), memo) << "made once";
}

}  // namespace
}  // namespace morvalen::client::win32
