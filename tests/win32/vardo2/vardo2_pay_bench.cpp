// Pay button to first result line: vardo2's main window against a minimal
// window program (pay_yardstick.exe) that adds the same lines to a system
// list box on the same event, the arrival of the same encrypted answer. Both
// are driven alike from outside, taking turns in the same run, so Wine's
// painting and the machine's load weigh on both. Goal: the median of vardo2
// at most 1.2 times the yardstick's. The bare encrypted exchange (Krypel.dll,
// Winsock, the same telegram, no window) is measured as well, for the earlier
// absolute figure: the milliseconds the window adds to it.
// Run by run_pay_bench.sh with the simulator listening on
// MORVALEN_APPROVAL_PORT and both programs started.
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
constexpr double kGoalRatio = 1.2;
constexpr wchar_t kYardstickClass[] = L"vardo2.PayYardstick";
const std::wstring kAccepted =
    L"\uC2B9\uC778\uC694\uCCAD\uC774 \uC815\uC0C1\uCC98\uB9AC \uB418\uC5C8\uC2B5\uB2C8\uB2E4";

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

// Clicks the pay button of `window` and waits for the accepted approval's
// first line in its result list; the milliseconds between, or a negative
// value when the line did not come.
double ClickToFirstLine(HWND window) {
  HWND list = ::GetDlgItem(window, kLstResult);
  auto start = Clock::now();
  ::PostMessageW(::GetDlgItem(window, kCommand4), BM_CLICK, 0, 0);
  // Each look is a message the window thread must answer: look once a
  // millisecond, not in a tight loop that would hold the window thread up.
  while (FirstLine(list) != kAccepted) {
    if (Clock::now() - start > milliseconds(10000)) return -1;
    ::Sleep(1);
  }
  return Ms(Clock::now() - start);
}

// One approval through vardo2's window: card read first, the receipt
// question answered "아니요" afterwards.
double WindowApproval(HWND main) {
  ::PostMessageW(::GetDlgItem(main, kCommand1), BM_CLICK, 0, 0);
  HWND reader = WaitWindow(kCardReaderClass, true);
  if (!reader) return -1;
  Type(::GetDlgItem(reader, kReaderText1), L"9410123456781234=\r");
  if (!WaitWindow(kCardReaderClass, false)) return -1;
  ::SendMessageW(main, WM_COMMAND, MAKEWPARAM(kCommand3, BN_CLICKED), 0);
  ::SendMessageW(::GetDlgItem(main, kTxtCareAmount1), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"1000"));
  double took = ClickToFirstLine(main);
  HWND prompt = WaitWindow(kReceiptClass, true);
  if (!prompt) return -1;
  ::PostMessageW(::GetDlgItem(prompt, kReceiptNo), BM_CLICK, 0, 0);
  WaitWindow(kReceiptClass, false);
  // Pay is usable again once the prompt has closed and the inputs are reset.
  auto until = Clock::now() + milliseconds(5000);
  while (!::IsWindowEnabled(::GetDlgItem(main, kCommand4)) && Clock::now() < until) ::Sleep(5);
  return took;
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
  HWND yardstick = WaitWindow(kYardstickClass, true, 20000);
  if (!main || !yardstick) {
    std::fputs(!main ? "vardo2's main window is not open\n" : "pay_yardstick.exe is not running\n", stderr);
    return 1;
  }
  std::vector<double> window, minimal, bare;
  for (int i = 0; i < rounds; ++i) {
    // Turns at going first, so that neither gains from what the other warmed.
    for (int turn = 0; turn < 2; ++turn) {
      if ((turn == 0) == (i % 2 == 0)) {
        double w = WindowApproval(main);
        if (w < 0) {
          std::fprintf(stderr, "round %d: no result line in vardo2\n", i);
          return 1;
        }
        window.push_back(w);
      } else {
        double m = ClickToFirstLine(yardstick);
        if (m < 0) {
          std::fprintf(stderr, "round %d: no result line in the yardstick\n", i);
          return 1;
        }
        minimal.push_back(m);
      }
    }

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
  const double ratio = Median(window) / Median(minimal);
  std::printf("approvals: %d of each, taking turns\n", rounds);
  std::printf("vardo2, pay click to first result line:    median %.2f ms\n", Median(window));
  std::printf("yardstick (system list box, same event):   median %.2f ms\n", Median(minimal));
  std::printf("bare encrypted exchange, no window:        median %.2f ms\n", Median(bare));
  std::printf("earlier figure, added by the window (medians): %.2f ms\n", Median(window) - Median(bare));
  std::printf("ratio vardo2 / yardstick (medians): %.2f; goal <= %.1f: %s\n", ratio, kGoalRatio,
              ratio <= kGoalRatio ? "met" : "NOT met");
  return ratio <= kGoalRatio ? 0 : 1;
}
