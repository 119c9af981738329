// Pay button to result line: how much time vardo2's window adds to an
// approval, against the bare encrypted exchange (Krypel.dll, Winsock, the
// same telegram) measured in the same run. Run by run_pay_bench.sh with the
// simulator listening on MORVALEN_APPROVAL_PORT and vardo2.exe started.
// Goal: the window adds at most 20 ms.
#include <winsock2.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "approval/krypel_library.h"
#include "approval/telegram_exchange.h"
#include "approval/transaction_telegram.h"
#include "approval/win32/control_ids.h"
#include "platform/win32/win32_clock.h"
#include "platform/win32/win32_file_system.h"
#include "platform/win32/win32_library_loader.h"
#include "platform/win32/win32_tcp_socket.h"
#include "platform/win32/win32_tray_icon.h"

namespace {

using namespace morvalen;
using namespace morvalen::approval::win32;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr char kCard[] = "9410123456781234";
constexpr double kGoalMs = 20;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

HWND WaitWindow(const wchar_t* cls, bool present, int ms = 10000) {
  auto end = Clock::now() + milliseconds(ms);
  do {
    HWND w = ::FindWindowW(cls, nullptr);
    if ((w != nullptr) == present && (!present || ::IsWindowVisible(w))) return w ? w : HWND_BOTTOM;
    ::Sleep(5);
  } while (Clock::now() < end);
  return nullptr;
}

std::wstring FirstLine(HWND list) {
  if (::SendMessageW(list, LB_GETCOUNT, 0, 0) <= 0) return {};
  wchar_t line[512] = {0};
  ::SendMessageW(list, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(line));
  return line;
}

void Type(HWND control, const wchar_t* keys) {
  for (const wchar_t* k = keys; *k; ++k) ::PostMessageW(control, WM_CHAR, *k, 1);
}

// One approval through the window; the time from the pay click to the first
// result line, or a negative value when it did not come.
double WindowApproval(HWND main) {
  ::PostMessageW(::GetDlgItem(main, kCommand1), BM_CLICK, 0, 0);
  HWND reader = WaitWindow(kCardReaderClass, true);
  if (!reader) return -1;
  Type(::GetDlgItem(reader, kReaderText1), L"9410123456781234=\r");
  if (!WaitWindow(kCardReaderClass, false)) return -1;
  ::SendMessageW(main, WM_COMMAND, MAKEWPARAM(kCommand3, BN_CLICKED), 0);
  ::SendMessageW(::GetDlgItem(main, kTxtCareAmount1), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"1000"));
  HWND list = ::GetDlgItem(main, kLstResult);
  const std::wstring accepted = L"\uC2B9\uC778\uC694\uCCAD\uC774 \uC815\uC0C1\uCC98\uB9AC \uB418\uC5C8\uC2B5\uB2C8\uB2E4";
  auto start = Clock::now();
  ::PostMessageW(::GetDlgItem(main, kCommand4), BM_CLICK, 0, 0);
  // Each look is a message the window thread must answer: look once a
  // millisecond, not in a tight loop that would hold the window thread up.
  while (FirstLine(list) != accepted) {
    if (Clock::now() - start > milliseconds(10000)) return -1;
    ::Sleep(1);
  }
  double took = Ms(Clock::now() - start);
  HWND prompt = WaitWindow(kReceiptClass, true);
  if (!prompt) return -1;
  ::PostMessageW(::GetDlgItem(prompt, kReceiptNo), BM_CLICK, 0, 0);
  WaitWindow(kReceiptClass, false);
  return took;
}

double Mean(std::vector<double> v) {
  double sum = 0;
  for (double x : v) sum += x;
  return v.empty() ? 0 : sum / static_cast<double>(v.size());
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const char* port_text = std::getenv("MORVALEN_APPROVAL_PORT");
  if (!port_text) {
    std::fputs("run through run_pay_bench.sh\n", stderr);
    return 2;
  }
  int port = std::atoi(port_text);
  int rounds = argc > 1 ? std::atoi(argv[1]) : 20;

  platform::Win32FileSystem files;
  platform::Win32Clock clock;
  platform::Win32SocketFactory sockets;
  platform::Win32TrayIcon tray;
  platform::Win32LibraryLoader loader;
  approval::KrypelLibrary cipher(loader);
  approval::TerminalPorts ports{files, clock, sockets, tray, cipher};

  HWND main = WaitWindow(kMainClass, true, 20000);
  if (!main) {
    std::fputs("vardo2's main window is not open\n", stderr);
    return 1;
  }
  std::vector<double> window, bare;
  for (int i = 0; i < rounds; ++i) {
    double w = WindowApproval(main);
    if (w < 0) {
      std::fprintf(stderr, "round %d: no result line\n", i);
      return 1;
    }
    window.push_back(w);

    approval::TransactionInputs in;
    in.msg_type = "0500";
    in.card_number = kCard;
    in.entry_mode = "0";
    in.amount = "1000";
    auto start = Clock::now();
    auto socket = sockets.CreateSocket();
    std::string body = approval::BuildTransactionBody(files, clock, approval::TelegramSource::kMainWindow, in);
    bool ok = socket->Connect("127.0.0.1", port, milliseconds(3000)) &&
              approval::SendTelegram(ports, *socket, approval::Exchange::kTransaction, body, approval::kSendPrefix) ==
                  approval::TelegramStatus::kOk &&
              approval::ReceiveTelegram(ports, *socket, approval::Exchange::kTransaction, milliseconds(10000)).status ==
                  approval::TelegramStatus::kOk;
    if (!ok) {
      std::fprintf(stderr, "round %d: bare exchange failed\n", i);
      return 1;
    }
    bare.push_back(Ms(Clock::now() - start));
  }
  double added = Median(window) - Median(bare);
  std::printf("approvals: %d of each\n", rounds);
  std::printf("window, pay click to result line: median %.2f ms, mean %.2f ms\n", Median(window), Mean(window));
  std::printf("bare encrypted exchange:          median %.2f ms, mean %.2f ms\n", Median(bare), Mean(bare));
  std::printf("added by the window (medians): %.2f ms; goal <= %.0f ms: %s\n", added, kGoalMs,
              added <= kGoalMs ? "met" : "NOT met");
  return added <= kGoalMs ? 0 : 1;
}
