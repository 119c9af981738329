// The main window with made-up run data, for looking at it and for driving it
// from outside. It runs the real start-up guard, presenter and views.
//   tollex-view-demo [--launcher] [--param1 N] [--delay MS] [--ask] [--report]
//     --launcher  the Tollink variant (settings panel, launcher caption)
//     --param1 N  first program argument (caption suffix " {N}")
//     --delay MS  start delay (2000 and more: starts hidden, shown after it)
//     --ask       asks the running-program question; the answer appears in edtFilePath
//     --report    shows the completion report, which closes itself after 3.5 s,
//                 then closes the window unless the log panel is open
#include <windows.h>

#include <shellapi.h>

#include <optional>
#include <string>
#include <vector>

#include "client/main_window_presenter.h"
#include "client/single_instance_check.h"
#include "client/win32/main_window.h"
#include "common/server_settings.h"
#include "launcher/server_settings_presenter.h"
#include "launcher/win32/server_settings_panel.h"
#include "platform/text_codec.h"
#include "platform/win32/module_path.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/win32_clock.h"
#include "platform/win32/win32_file_system.h"
#include "platform/win32/win32_message_boxes.h"
#include "platform/win32/win32_shell_start.h"
#include "platform/win32/win32_single_instance.h"

namespace {

using morvalen::platform::Utf8ToAnsi;
namespace client = morvalen::client;
namespace common = morvalen::common;
namespace platform = morvalen::platform;

// Ids for the timers Run starts and the close timer the report starts; OnTimer kills each timer as
// it fires, so each fires at most once.
constexpr UINT_PTR kStartTimer = 1, kReportTimer = 2, kCloseBoxTimer = 3, kAskTimer = 4;
constexpr const char* kReportCaption = "## 타르니아 업데이트 ##";

struct Options {
  bool launcher = false, ask = false, report = false;
  std::string param1;
  // Start delay in milliseconds when --delay is not given.
  long long delay = 200;
};

// Reads the process's wide command line rather than wWinMain's arguments. Unknown words are
// skipped, and --param1 or --delay with nothing after it is ignored. A delay that is not a number
// parses as 0.
Options ParseOptions() {
  Options options;
  int count = 0;
  LPWSTR* argv = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  for (int i = 1; i < count; ++i) {
    const std::wstring arg = argv[i];
    if (arg == L"--launcher") options.launcher = true;
    if (arg == L"--ask") options.ask = true;
    if (arg == L"--report") options.report = true;
    if (arg == L"--param1" && i + 1 < count) options.param1 = platform::win32::WideToAnsi(argv[++i]);
    if (arg == L"--delay" && i + 1 < count) options.delay = std::wcstoll(argv[++i], nullptr, 10);
  }
  ::LocalFree(argv);
  return options;
}

// Fills the window as in the middle of a download.
void ShowRunData(client::MainWindowPresenter& window) {
  window.ProcStepDisplay(7, Utf8ToAnsi("파일 다운로드 - Tollex.exe (1/3) 업데이트 파일을 받는 중입니다"));
  window.SetProgressMax(client::ProgressBar::kAll, 3);
  window.SetProgressPosition(client::ProgressBar::kAll, 1);
  window.SetProgressMax(client::ProgressBar::kNow, 4096);
  window.SetProgressPosition(client::ProgressBar::kNow, 2048);
  window.SetSizeText(client::ProgressBar::kAll, "1,024 KB / 3,072 KB");
  window.SetSizeText(client::ProgressBar::kNow, "2,048 KB / 4,096 KB");
  window.SetFilePathText("C:\\Morvalen\\Update\\Tollex.exe");
  window.LogWriteDisplay(0, "L1", "uClient.FormCreate", "1", "Program Start - Tollex", false);
  window.LogWriteDisplay(812, "L2", "dSocket.IdTCPClientConnected", "1", Utf8ToAnsi("서버 연결 완료\r\n127.0.0.1:64211"), false);
  window.LogWriteDisplay(0, "L3", "uClient.tmrProcessTimer", "1", Utf8ToAnsi("[00] 업데이트 정보 요청"), false);
  window.LogWriteDisplay(0, "L5", "uClient.Detail", "1", "file only", false);
}

// Members are built in the order written, so files and clock exist before log uses them, and log
// before ini; view and window are filled in later by Run.
struct Demo {
  Options options;
  platform::Win32FileSystem files;
  platform::Win32Clock clock;
  platform::Win32ShellStart shell;
  platform::Win32MessageBoxes boxes;
  common::LogWriter log{files, clock};
  common::IniAccess ini{files, log};
  common::UpdateConfig config;
  std::unique_ptr<client::win32::Win32MainWindow> view;
  // Optional because the presenter takes the view, which exists only after Create succeeds.
  std::optional<client::MainWindowPresenter> window;
  std::unique_ptr<morvalen::launcher::win32::Win32ServerSettingsPanel> panel_view;
  std::optional<morvalen::launcher::ServerSettingsPresenter> panel;
};

// Timer callbacks carry no user data, so OnTimer reaches the demo through this pointer, which Run
// sets before any timer is started.
Demo* g_demo = nullptr;

void CALLBACK OnTimer(HWND, UINT, UINT_PTR id, DWORD) {
  Demo& demo = *g_demo;
  ::KillTimer(demo.view->Window(), id);
  if (id == kStartTimer) demo.window->ShowForConnection();
  if (id == kCloseBoxTimer) demo.boxes.CloseByCaption(Utf8ToAnsi(kReportCaption));
  if (id == kAskTimer) {
    const platform::MessageBoxAnswer answer = demo.boxes.Show(
        {.text = Utf8ToAnsi("업데이트 시 실행중인 프로그램이 강제종료됩니다.          \r\n진행하시겠습니까?          "
                            "\r\n\r\n* 프로그램명 : 바르도\r\n* 자동재실행 : 활성화"),
         .caption = {},
         .icon = platform::MessageBoxIcon::kInformation,
         .buttons = platform::MessageBoxButtons::kYesNo,
         .owner = demo.view->Handle()});
    demo.window->SetFilePathText(answer == platform::MessageBoxAnswer::kYes ? "answer: Yes" : "answer: No");
  }
  // Show blocks while the report box is up. The close timer set just before fires inside the box's
  // message loop and closes it by caption after 3.5 s. It is killed afterwards in case the box was
  // answered before that.
  if (id == kReportTimer) {
    ::SetTimer(demo.view->Window(), kCloseBoxTimer, 3500, OnTimer);
    demo.window->BringUp();
    demo.boxes.Show({.text = Utf8ToAnsi("시스템 업데이트가 완료되었습니다.          \r\n\r\n"
                                        "프로그램 구분 : [06] vardo2.exe          \r\n"
                                        "업데이트 결과 : 정상완료          \r\n"
                                        "업데이트 내용 : 1.0.0.1 -> 1.0.0.2          \r\n\r\n"
                                        "※ 5초 후 자동으로 종료됩니다."),
                     .caption = Utf8ToAnsi(kReportCaption),
                     .icon = platform::MessageBoxIcon::kInformation,
                     .buttons = platform::MessageBoxButtons::kYes,
                     .owner = 0});
    ::KillTimer(demo.view->Window(), kCloseBoxTimer);
    if (!demo.window->LogPanelVisible()) demo.window->CloseWindow();
  }
}

int Run(HINSTANCE instance) {
  Demo demo;
  g_demo = &demo;
  demo.options = ParseOptions();
  platform::Win32SingleInstance instance_guard;
  // A second copy ends here with exit code 1, before any window is made.
  if (!client::CheckSingleInstance(instance_guard, demo.boxes, platform::win32::ProgramPath())) return 1;

  common::UpdateConfig& config = demo.config;
  config.variant = demo.options.launcher ? common::ProgramVariant::kTollink : common::ProgramVariant::kTollex;
  config.ConfigFilePath = "C:\\Morvalen\\Update\\UpdateConfig.ini";
  config.ExecParam1 = demo.options.param1;
  // One value sets both the client and the connect delay.
  config.DelayClient = config.DelayConnect = demo.options.delay;
  config.MessageOutput = true;
  // With --param1 7 the first title suffix is " {7}"; without the option the suffix is left as
  // configured.
  if (!demo.options.param1.empty()) config.TitleSuffix[0] = " {" + demo.options.param1 + "}";
  demo.log.FormInfo.FNAME = demo.options.launcher ? "Tollink" : "Tollex";
  demo.log.FormInfo.FVERSION = MORVALEN_VERSION_TEXT;

  demo.view = client::win32::Win32MainWindow::Create(instance, demo.options.launcher);
  if (!demo.view) return 2;
  demo.window.emplace(*demo.view, client::MainWindowContext{config, demo.log, demo.ini, demo.files, demo.shell,
                                                            demo.clock});
  demo.view->SetEvents(&*demo.window);
  demo.window->Initialize();
  if (demo.options.launcher) {
    // In the launcher variant the settings panel is built inside the main view's server panel area
    // with its style. It is then filled from the server settings in the configuration file.
    demo.panel_view =
        morvalen::launcher::win32::Win32ServerSettingsPanel::Create(demo.view->ServerPanel(), demo.view->Style());
    demo.panel.emplace(*demo.panel_view, config, demo.ini, demo.boxes, demo.view->Handle());
    demo.panel_view->SetEvents(&*demo.panel);
    demo.panel->Fill(common::ReadServerSettings(demo.ini, config.ConfigFilePath));
  }
  demo.window->ApplyStartState();
  demo.view->ShowAtStart();
  ShowRunData(*demo.window);
  HWND window = demo.view->Window();
  ::SetTimer(window, kStartTimer, static_cast<UINT>(demo.options.delay), OnTimer);
  if (demo.options.ask) ::SetTimer(window, kAskTimer, 300, OnTimer);
  if (demo.options.report) ::SetTimer(window, kReportTimer, 500, OnTimer);

  MSG message;
  // GetMessageW returns 0 on quit and -1 on error, so either ends the loop.
  while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
  // The panel view goes before the settings presenter that refers to it and before the main view,
  // which are destroyed later with demo.
  demo.panel_view.reset();
  return 0;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  // Any exception out of Run ends the program with code 3, apart from 1 for a second copy and 2
  // when no window could be made.
  try {
    return Run(instance);
  } catch (...) {
    return 3;
  }
}
