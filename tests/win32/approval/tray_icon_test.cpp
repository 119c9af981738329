// The notification-area icon record and its add and remove through the shell.
// Needs a display (the shell's tray lives in Wine's desktop process).
#include "platform/win32/win32_tray_icon.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

namespace morvalen::platform {
namespace {

HWND CreateHiddenWindow() {
  return ::CreateWindowExW(0, L"STATIC", L"tray test", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                           ::GetModuleHandleW(nullptr), nullptr);
}

TEST(Win32TrayIconTest, RecordHasTheTerminalsLayout) {
  HWND window = CreateHiddenWindow();
  ASSERT_NE(window, nullptr);
  HICON icon = ::LoadIconW(nullptr, IDI_APPLICATION);
  Win32TrayIcon tray;
  const std::string tip = "\xB9\xD9\xB8\xA3\xB5\xB5";  // the tip of the main window, in code page 949
  tray.Add(reinterpret_cast<std::uintptr_t>(window), tip, reinterpret_cast<std::uintptr_t>(icon));
  const NOTIFYICONDATAA& r = tray.record();
  // The first-version record: everything up to a 64-byte tip (88 bytes in a
  // 32-bit program).
  EXPECT_EQ(r.cbSize, offsetof(NOTIFYICONDATAA, szTip) + 64);
  if constexpr (sizeof(void*) == 4) {
    EXPECT_EQ(r.cbSize, 88u) << "the 32-bit program's record";
  }
  EXPECT_EQ(r.hWnd, window);
  EXPECT_EQ(r.uID, static_cast<UINT>(reinterpret_cast<std::uintptr_t>(icon)));
  EXPECT_EQ(r.uFlags, 7u);
  EXPECT_EQ(r.uCallbackMessage, 512u);
  EXPECT_EQ(r.hIcon, icon);
  EXPECT_STREQ(r.szTip, tip.c_str());

  tray.Add(reinterpret_cast<std::uintptr_t>(window), std::string(100, 'x'), reinterpret_cast<std::uintptr_t>(icon));
  EXPECT_EQ(std::strlen(tray.record().szTip), 63u) << "tip cut to the record's 64 bytes with its NUL";
  tray.Remove();
  ::DestroyWindow(window);
}

// The shell takes the icon and gives it back; removing twice fails the second time.
TEST(Win32TrayIconTest, AddedIconCanBeRemovedOnce) {
  HWND window = CreateHiddenWindow();
  ASSERT_NE(window, nullptr);
  Win32TrayIcon tray;
  EXPECT_FALSE(tray.Remove()) << "nothing added yet";
  HICON icon = ::LoadIconW(nullptr, IDI_APPLICATION);
  ASSERT_TRUE(tray.Add(reinterpret_cast<std::uintptr_t>(window), "Vardo", reinterpret_cast<std::uintptr_t>(icon)));
  EXPECT_TRUE(tray.Remove());
  EXPECT_FALSE(tray.Remove());
  ::DestroyWindow(window);
}

}  // namespace
}  // namespace morvalen::platform
