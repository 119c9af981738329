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
  // The lines are joined with CR LF, as the memo separates them, with no line end after the last.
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
  // The last line is in view when its first character starts above the bottom of the memo's
  // formatting rectangle; EM_POSFROMCHAR packs the y in the high word, read as short since it can
  // be negative.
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
  // Shutting and reopening, even with another size, must reuse the memo made the first time.
  view->SetLogPanel(false, {155, 176});
  view->SetLogPanel(true, {155, 131});
  EXPECT_EQ(::GetDlgItem(panel, kMLog), memo) << "made once";
}

// The memo's text line by line.
std::wstring MemoLine(HWND memo, LRESULT line) {
  // EM_LINELENGTH takes a character index rather than a line number, so the line's first index is
  // looked up first.
  const LRESULT start = ::SendMessageW(memo, EM_LINEINDEX, static_cast<WPARAM>(line), 0);
  const LRESULT length = ::SendMessageW(memo, EM_LINELENGTH, static_cast<WPARAM>(start), 0);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  *reinterpret_cast<WORD*>(text.data()) = static_cast<WORD>(text.size());
  text.resize(static_cast<std::size_t>(::SendMessageW(memo, EM_GETLINE, static_cast<WPARAM>(line),
                                                       reinterpret_cast<LPARAM>(text.data()))));
  return text;
}

// A run that logs a million lines while the panel is shut, or while it is
// open, leaves the newest few thousand in the memo, not all of them.
TEST(LogMemoTest, MemoKeepsTheNewestLines) {
  auto view = Win32MainWindow::Create(::GetModuleHandleW(nullptr), false);
  ASSERT_NE(view, nullptr);
  const int before_open = static_cast<int>(kLogMemoLines) + 7;
  for (int i = 1; i <= before_open; ++i) view->AppendLogLine("line " + std::to_string(i));
  view->SetLogPanel(true, {155, 176});
  HWND memo = ::GetDlgItem(::GetDlgItem(view->Window(), kPnlLog), kMLog);
  ASSERT_NE(memo, nullptr);
  EXPECT_EQ(::SendMessageW(memo, EM_GETLINECOUNT, 0, 0), static_cast<LRESULT>(kLogMemoLines));
  EXPECT_EQ(MemoLine(memo, 0), L"line 8");

  // A fifth as many again while open; the bounds below allow the memo up to a tenth over
  // kLogMemoLines, so trimming need not happen after every line.
  const int total = before_open + static_cast<int>(kLogMemoLines) / 5;
  for (int i = before_open + 1; i <= total; ++i) view->AppendLogLine("line " + std::to_string(i));
  const LRESULT lines = ::SendMessageW(memo, EM_GETLINECOUNT, 0, 0);
  EXPECT_GE(lines, static_cast<LRESULT>(kLogMemoLines));
  EXPECT_LE(lines, static_cast<LRESULT>(kLogMemoLines + kLogMemoLines / 10));
  EXPECT_EQ(MemoLine(memo, lines - 1), L"line " + std::to_wstring(total));
  // With T lines given and L in the memo, the first shown is T - L + 1, so a line dropped anywhere
  // in between would shift it.
  EXPECT_EQ(MemoLine(memo, 0), L"line " + std::to_wstring(total - lines + 1)) << "no line lost in between";
}

}  // namespace
}  // namespace morvalen::client::win32
