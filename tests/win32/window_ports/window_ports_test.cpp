/*
 * Exercises the Win32 single-instance guard and message boxes against the real system.
 * Single-instance tests claim names built from the process id with separate Win32SingleInstance
 * objects. They check that a claim is refused while another object holds the name and is granted
 * again once that object is destroyed. Message-box tests call Show on a std::async thread so the
 * test thread stays free to find the dialog by caption with WaitForBox, inspect it and answer it
 * with BM_CLICK or CloseByCaption. answer.get() then yields what Show returned for that answer.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <string>

#include "platform/text_codec.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/win32_message_boxes.h"
#include "platform/win32/win32_single_instance.h"

namespace morvalen::platform {
namespace {

// A name no other test or program uses.
std::string UniqueName(const char* base) { return base + std::to_string(::GetCurrentProcessId()) + ".exe"; }

TEST(Win32SingleInstance, SecondClaimOfTheNameIsRefusedUntilTheFirstHolderGoes) {
  const std::string name = UniqueName("morvalen-instance-");
  {
    // Both holders live in this inner scope, so the claim by later succeeds only because their
    // destructors release the name.
    Win32SingleInstance first;
    ASSERT_EQ(first.Claim(name), InstanceClaim::kFirst);
    Win32SingleInstance second;
    EXPECT_EQ(second.Claim(name), InstanceClaim::kAlreadyRunning);
    // A holder that was refused one name can still claim a different name.
    EXPECT_EQ(second.Claim(UniqueName("morvalen-other-")), InstanceClaim::kFirst);
    // Claiming again from the object that already holds the name is refused too; it is not treated
    // as already owned.
    EXPECT_EQ(first.Claim(name), InstanceClaim::kAlreadyRunning) << "a holder does not claim twice";
  }
  Win32SingleInstance later;
  EXPECT_EQ(later.Claim(name), InstanceClaim::kFirst);
}

TEST(Win32SingleInstance, KoreanFileNameIsAName) {
  Win32SingleInstance first, second;
  // The name is converted with Utf8ToAnsi, and the process-id suffix keeps it unique to this run.
  const std::string name = Utf8ToAnsi("업데이트") + UniqueName("-");
  ASSERT_EQ(first.Claim(name), InstanceClaim::kFirst);
  EXPECT_EQ(second.Claim(name), InstanceClaim::kAlreadyRunning);
}

// Waits for a visible dialog with this caption, at most five seconds.
HWND WaitForBox(const std::wstring& caption) {
  // 100 tries at 50 ms apart make the five seconds. "#32770" is the dialog class message boxes
  // use; visibility is checked because the window can exist before it is shown.
  for (int i = 0; i < 100; ++i) {
    if (HWND box = ::FindWindowW(L"#32770", caption.c_str()); box && ::IsWindowVisible(box)) return box;
    ::Sleep(50);
  }
  return nullptr;
}

std::wstring TextOf(HWND window) {
  // Longer text is cut to 511 characters plus the terminator.
  wchar_t text[512] = {};
  ::GetWindowTextW(window, text, 512);
  return text;
}

TEST(Win32MessageBoxes, SelfClosingReportBoxAnswersItsOnlyButtonYes) {
  Win32MessageBoxes boxes;
  const std::string caption = Utf8ToAnsi("## 타르니아 업데이트 ##");
  auto answer = std::async(std::launch::async, [&] {
    // The trailing spaces are part of the text and must come back unchanged in the dialog's text
    // control.
    return boxes.Show({.text = Utf8ToAnsi("시스템 업데이트가 완료되었습니다.          "),
                       .caption = caption,
                       .icon = MessageBoxIcon::kInformation,
                       .buttons = MessageBoxButtons::kYes});
  });
  HWND box = WaitForBox(L"## 타르니아 업데이트 ##");
  ASSERT_NE(box, nullptr);
  // 0xFFFF is the id of the static control holding a message box's text.
  EXPECT_EQ(TextOf(::GetDlgItem(box, 0xFFFF)), L"시스템 업데이트가 완료되었습니다.          ");
  // The box's only button has id IDOK, even though Show reports kYes after the box closes.
  EXPECT_EQ(TextOf(::GetDlgItem(box, IDOK)), L"예(&Y)");
  // Closing by caption ends the dialog on the async thread, and Show there returns the answer
  // expected for a kYes box.
  EXPECT_TRUE(boxes.CloseByCaption(caption));
  EXPECT_EQ(answer.get(), MessageBoxAnswer::kYes);
  // A second close finds no window with that caption and reports false.
  EXPECT_FALSE(boxes.CloseByCaption(caption)) << "gone";
}

TEST(Win32MessageBoxes, YesNoAnswersAndStandardCaptions) {
  struct Case {
    MessageBoxIcon icon;
    MessageBoxButtons buttons;
    int pressed;
    const wchar_t* caption;
    MessageBoxAnswer expected;
  } cases[] = {
      {MessageBoxIcon::kInformation, MessageBoxButtons::kYesNo, IDNO, L"정보", MessageBoxAnswer::kNo},
      {MessageBoxIcon::kInformation, MessageBoxButtons::kYesNo, IDYES, L"정보", MessageBoxAnswer::kYes},
      {MessageBoxIcon::kError, MessageBoxButtons::kOk, IDOK, L"오류", MessageBoxAnswer::kOk},
  };
  Win32MessageBoxes boxes;
  for (const Case& c : cases) {
    auto answer = std::async(std::launch::async, [&] {
      // With .caption left empty, the box gets the standard caption for its icon, which each case
      // lists for WaitForBox.
      return boxes.Show({.text = "x", .caption = {}, .icon = c.icon, .buttons = c.buttons});
    });
    HWND box = WaitForBox(c.caption);
    ASSERT_NE(box, nullptr) << c.pressed;
    ::PostMessageW(::GetDlgItem(box, c.pressed), BM_CLICK, 0, 0);
    EXPECT_EQ(answer.get(), c.expected) << c.pressed;
  }
}

// The update programs' boxes are owned by the window they name (none here);
// the card terminal's notices belong to the thread's active window, which
// they keep disabled while they are open.
TEST(Win32MessageBoxes, PlacementDecidesTheOwner) {
  struct Case {
    MessageBoxPlacement placement;
    const wchar_t* caption;
    bool owned_by_active;
  } cases[] = {
      {MessageBoxPlacement::kTopmost, L"placement-topmost", false},
      {MessageBoxPlacement::kOverActiveWindow, L"placement-over-active", true},
  };
  Win32MessageBoxes boxes;
  for (const Case& c : cases) {
    std::atomic<HWND> active = nullptr;
    // The window is created on the async thread so that it is that thread's active window when
    // Show runs there.
    auto answer = std::async(std::launch::async, [&] {
      HWND window = ::CreateWindowExW(0, L"STATIC", L"placement-owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10,
                                      200, 100, nullptr, nullptr, nullptr, nullptr);
      ::SetActiveWindow(window);
      // Published through std::atomic because the test thread reads it while this thread is still
      // blocked in Show.
      active = ::GetActiveWindow();
      MessageBoxRequest request{.text = "x", .caption = win32::WideToAnsi(c.caption), .placement = c.placement};
      MessageBoxAnswer got = boxes.Show(request);
      ::DestroyWindow(window);
      return got;
    });
    HWND box = WaitForBox(c.caption);
    ASSERT_NE(box, nullptr) << c.owned_by_active;
    ASSERT_NE(active.load(), nullptr) << "the thread's window did not become active";
    // Only kOverActiveWindow must make the thread's active window the box's owner; kTopmost must
    // not.
    EXPECT_EQ(::GetWindow(box, GW_OWNER) == active.load(), c.owned_by_active);
    ::PostMessageW(::GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
    EXPECT_EQ(answer.get(), MessageBoxAnswer::kOk);
  }
}

}  // namespace
}  // namespace morvalen::platform
