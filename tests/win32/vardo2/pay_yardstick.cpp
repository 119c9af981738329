// The yardstick of the pay benchmark: a minimal window with a pay button and
// a system list box. A click sends the same approval telegram as vardo2.exe
// (same framing, Krypel.dll, Winsock) to the simulator, and when the answer
// arrives, on the socket's window message as in the terminal, it adds the same
// result lines to the list box one by one, as a plain program does.
//   pay_yardstick.exe PORT
#include <winsock2.h>
#include <windows.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "approval/krypel_library.h"
#include "approval/telegram_exchange.h"
#include "approval/transaction_result.h"
#include "approval/transaction_telegram.h"
#include "approval/win32/control_ids.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/win32_clock.h"
#include "platform/win32/win32_file_system.h"
#include "platform/win32/win32_library_loader.h"

namespace {

using namespace morvalen;

// The benchmark looks this window up by the same class name, so the two must stay equal.
constexpr wchar_t kClass[] = L"vardo2.PayYardstick";
// WSAAsyncSelect posts this message for each read or close event on the socket; WindowProc hands
// it to OnSocket.
constexpr UINT kSocketMessage = WM_APP + 1;

// The single instance lives in WinMain and WindowProc reaches it through g_yardstick.
struct Yardstick {
  platform::Win32FileSystem files;
  platform::Win32Clock clock;
  platform::Win32LibraryLoader loader;
  // Built from loader, which is declared above it and so is constructed first.
  approval::KrypelLibrary cipher{loader};
  int port = 0;
  HWND window = nullptr, list = nullptr;
  SOCKET socket = INVALID_SOCKET;
  // Null until the first click, and OnSocket ignores socket messages while it is null.
  std::unique_ptr<approval::ResponseAssembler> response;

  // Can be called any number of times; after the first call the socket is INVALID_SOCKET and later
  // calls do nothing.
  void Close() {
    if (socket != INVALID_SOCKET) ::closesocket(socket);
    socket = INVALID_SOCKET;
  }

  // The pay click: connect, send the approval, wait for the answer's message.
  void Pay() {
    // Drops any earlier connection, so a second click neither keeps the old socket nor receives
    // its messages.
    Close();
    ::SendMessageW(list, LB_RESETCONTENT, 0, 0);
    socket = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = ::htons(static_cast<u_short>(port));
    to.sin_addr.s_addr = ::htonl(INADDR_LOOPBACK);
    // A blocking connect to loopback on the port from the command line; on failure the list stays
    // empty.
    if (::connect(socket, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) return Close();
    approval::TransactionInputs in;
    in.msg_type = "0500";
    in.card_number = "9410123456781234";
    in.entry_mode = "0";
    in.amount = "1000";
    std::string plain = approval::BuildPlainFrame(
        approval::BuildTransactionBody(files, clock, approval::TelegramSource::kMainWindow, in));
    // No wire frame, or a send shorter than the frame, ends the attempt with the list empty.
    std::optional<std::string> wire = approval::SealFrame(cipher, plain);
    if (!wire || ::send(socket, wire->data(), static_cast<int>(wire->size()), 0) != static_cast<int>(wire->size()))
      return Close();
    // A fresh assembler for each exchange is made before WSAAsyncSelect registers the socket, so
    // the first read message already finds it.
    response = std::make_unique<approval::ResponseAssembler>(cipher);
    ::WSAAsyncSelect(socket, window, kSocketMessage, FD_READ | FD_CLOSE);
  }

  // Each message reads at most 4096 bytes. While Feed returns false it waits for the next message;
  // a close or error (got <= 0) ends the exchange with whatever was assembled.
  void OnSocket() {
    if (socket == INVALID_SOCKET || !response) return;
    char buffer[4096];
    int got = ::recv(socket, buffer, sizeof buffer, 0);
    if (got > 0 && !response->Feed(std::string_view(buffer, static_cast<size_t>(got)))) return;
    std::optional<std::string> plain = response->Plain();
    // Closed before the lines are added, so any socket message still queued finds INVALID_SOCKET
    // and returns.
    Close();
    if (!plain) return;
    approval::TransactionFields fields = approval::ReadTransactionResponse(*plain);
    // Each result line is converted from the ANSI code page and added with its own LB_ADDSTRING,
    // one message per line.
    for (const std::string& line : approval::ResultLines(approval::TransactionType::kApproval, fields, {})) {
      std::wstring wide = platform::win32::AnsiToWide(line);
      ::SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide.c_str()));
    }
  }
};

// Set in WinMain before the window exists; WindowProc dereferences it unchecked.
Yardstick* g_yardstick = nullptr;

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_COMMAND:
      // Only the pay button's identifier starts an exchange.
      if (LOWORD(wparam) == approval::win32::kCommand4) g_yardstick->Pay();
      return 0;
    case kSocketMessage:
      g_yardstick->OnSocket();
      return 0;
    case WM_DESTROY:
      ::PostQuitMessage(0);
      return 0;
    default:
      return ::DefWindowProcW(window, message, wparam, lparam);
  }
}

// The identifier goes in the menu slot, which is how GetDlgItem finds the button and list by
// kCommand4 and kLstResult.
HWND Child(HWND parent, const wchar_t* kind, const wchar_t* text, DWORD style, int y, int height, int id) {
  return ::CreateWindowExW(0, kind, text, WS_CHILD | WS_VISIBLE | style, 10, y, 520, height, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), ::GetModuleHandleW(nullptr), nullptr);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
  // Without a port argument the program exits with 2.
  if (__argc < 2) return 2;
  WSADATA wsa{};
  ::WSAStartup(MAKEWORD(2, 2), &wsa);
  Yardstick yardstick;
  // A non-numeric argument gives port 0.
  yardstick.port = std::atoi(__argv[1]);
  g_yardstick = &yardstick;
  WNDCLASSW window_class{};
  window_class.lpfnWndProc = WindowProc;
  window_class.hInstance = instance;
  window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  window_class.lpszClassName = kClass;
  if (!::RegisterClassW(&window_class)) return 1;
  yardstick.window = ::CreateWindowExW(0, kClass, L"pay yardstick", WS_OVERLAPPEDWINDOW, 60, 60, 560, 240, nullptr,
                                       nullptr, instance, nullptr);
  if (!yardstick.window) return 1;
  Child(yardstick.window, L"BUTTON", L"pay", BS_PUSHBUTTON, 10, 28, approval::win32::kCommand4);
  yardstick.list = Child(yardstick.window, L"LISTBOX", L"", WS_BORDER | WS_VSCROLL | LBS_NOINTEGRALHEIGHT, 50, 92,
                         approval::win32::kLstResult);
  // The terminal's font, so that both lists draw the same glyphs.
  HFONT font = ::CreateFontW(-13, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, HANGUL_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, DEFAULT_PITCH | FF_SWISS, L"MS Shell Dlg");
  ::SendMessageW(yardstick.list, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  ::ShowWindow(yardstick.window, show);
  ::UpdateWindow(yardstick.window);
  MSG message;
  // GetMessageW returns 0 on WM_QUIT and -1 on error; both end the loop.
  while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
  yardstick.Close();
  ::DeleteObject(font);
  ::WSACleanup();
  return 0;
}
