/*
 * Registers a window class with a Korean name and creates a top-level window with a Korean title.
 * It then checks that the finder, given ANSI-coded names, finds the window by class and by title,
 * returns 0 for an unknown class, and stops finding it once destroyed.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include "platform/text_codec.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/win32_window_finder.h"

namespace morvalen {
namespace {

TEST(Win32WindowFinder, FindsTopLevelWindowsByKoreanClassOrTitle) {
  const std::wstring class_name = platform::win32::Utf8ToWide("바르도#");
  WNDCLASSW wc{};
  wc.lpfnWndProc = ::DefWindowProcW;
  wc.hInstance = ::GetModuleHandleW(nullptr);
  wc.lpszClassName = class_name.c_str();
  ASSERT_NE(::RegisterClassW(&wc), 0);
  HWND window = ::CreateWindowW(class_name.c_str(), platform::win32::Utf8ToWide("브란텔키오스크").c_str(),
                                WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr, wc.hInstance, nullptr);
  ASSERT_NE(window, nullptr);

  platform::Win32WindowFinder finder;
  EXPECT_EQ(finder.FindByClass(platform::Utf8ToAnsi("바르도#")), reinterpret_cast<platform::WindowHandle>(window));
  EXPECT_EQ(finder.FindByTitle(platform::Utf8ToAnsi("브란텔키오스크")),
            reinterpret_cast<platform::WindowHandle>(window));
  EXPECT_EQ(finder.FindByClass(platform::Utf8ToAnsi("모잘라#")), 0u);
  ::DestroyWindow(window);
  // The class is still registered here, so this 0 comes from the window being gone.
  EXPECT_EQ(finder.FindByClass(platform::Utf8ToAnsi("바르도#")), 0u);
}

}  // namespace
}  // namespace morvalen
