// vardo2.exe: the card approval terminal. Wires the Win32 adapters to the
// terminal's windows: one copy only; login, then the main window until it is
// closed (a logout returns to the login).
#include <winsock2.h>
#include <windows.h>
#include <commctrl.h>

#include <cstdlib>
#include <memory>

#include "approval/krypel_library.h"
#include "approval/telegram_log.h"
#include "approval/terminal_services.h"
#include "approval/terminal_texts.h"
#include "approval/win32/gdi_printer.h"
#include "approval/win32/login_window.h"
#include "approval/win32/main_window.h"
#include "approval/win32/win32_async_socket.h"
#include "platform/win32/crash_handler.h"
#include "platform/win32/win32_clock.h"
#include "platform/win32/win32_event_loop.h"
#include "platform/win32/win32_file_system.h"
#include "platform/win32/win32_library_loader.h"
#include "platform/win32/win32_machine_locks.h"
#include "platform/win32/win32_message_boxes.h"
#include "platform/win32/win32_shell_start.h"
#include "platform/win32/win32_single_instance.h"
#include "platform/win32/win32_tray_icon.h"

namespace {

using namespace morvalen;
using namespace morvalen::approval;

// A crash's line in the day's telegram log, beside the telegrams it may
// have cut short.
constexpr std::string_view kCrashPrefix = "[ E1   ";
// One terminal a Windows session.
constexpr std::string_view kInstanceName = "Local\\Morvalen.vardo2.instance";

// The default printer; with VARDO2_RECEIPT_BITMAP set, the page goes into that
// .bmp file instead, for looking at a receipt where there is no printer.
std::unique_ptr<Printer> MakePrinter() {
  const wchar_t* bitmap = _wgetenv(L"VARDO2_RECEIPT_BITMAP");
  if (bitmap && *bitmap) return std::make_unique<approval::win32::BitmapPrinter>(bitmap);
  return std::make_unique<approval::win32::DefaultPrinter>();
}

int Run() {
  platform::Win32FileSystem files;
  platform::Win32Clock clock;
  platform::win32::CrashLineScope crash_line(
      [&](std::string_view message) { LogNote(files, clock, kCrashPrefix, message); });
  platform::Win32LibraryLoader loader;
  KrypelLibrary cipher(loader);
  approval::win32::Win32AsyncSocketFactory sockets;
  platform::Win32EventLoop loop;  // for its timers: the windows run their own message loops
  platform::Win32MessageBoxes messages;
  std::unique_ptr<Printer> printer = MakePrinter();
  platform::Win32ShellStart shell;
  platform::Win32TrayIcon tray;
  platform::Win32MachineLocks locks;
  platform::Win32SingleInstance instance;
  if (instance.Claim(kInstanceName) == platform::InstanceClaim::kAlreadyRunning) {
    ShowNotice(messages, Ansi(text::kAlreadyRunning), Ansi(text::kTitle), platform::MessageBoxIcon::kWarning);
    return 0;
  }
  TerminalServices services{files, clock, cipher, sockets, loop, messages, *printer, shell, tray, locks};
  while (approval::win32::RunLoginWindow(services)) {
    if (approval::win32::RunMainWindow(services, true) == approval::win32::MainWindowEnd::kClosed) break;
  }
  return 0;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  platform::win32::InstallCrashHandler(std::string(kLogFolder), "vardo2");
  WSADATA wsa{};
  ::WSAStartup(MAKEWORD(2, 2), &wsa);
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_DATE_CLASSES};
  ::InitCommonControlsEx(&controls);
  int code = 0;
  try {
    code = Run();
  } catch (...) {
    code = 1;
  }
  ::WSACleanup();
  return code;
}
