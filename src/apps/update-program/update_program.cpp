#include "apps/update-program/update_program.h"

#include <array>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/client_upload.h"
#include "client/file_apply.h"
#include "client/main_window_presenter.h"
#include "client/program_closer.h"
#include "client/self_replacement.h"
#include "client/single_instance_check.h"
#include "client/update_client.h"
#include "client/win32/main_window.h"
#include "client/window_run_presenter.h"
#include "common/config_loader.h"
#include "common/exception_text.h"
#include "common/ini_access.h"
#include "common/log_writer.h"
#include "common/system_utilities.h"
#include "launcher/server_settings_presenter.h"
#include "launcher/win32/server_settings_panel.h"
#include "platform/command_line.h"
#include "platform/crash_trace.h"
#include "platform/text_codec.h"
#include "platform/win32/crash_handler.h"
#include "platform/win32/module_path.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/win32_event_loop.h"
#include "platform/win32/win32_file_reader.h"
#include "platform/win32/win32_message_boxes.h"
#include "platform/win32/win32_platform.h"
#include "platform/win32/win32_single_instance.h"
#include "platform/win32/win32_tcp_socket.h"
#include "protocol/update_run.h"
#include "protocol/utility_system_values.h"

namespace morvalen::apps {
namespace {

using namespace client;
using client::win32::Win32MainWindow;

// Arguments 1 to 4 in the ANSI code page; missing ones are empty. Split here
// rather than by the shell library, which would be loaded at start for it.
std::array<std::string, 4> ProgramArguments() {
  const std::vector<std::wstring> parts = platform::SplitCommandLine(std::wstring_view(::GetCommandLineW()));
  std::array<std::string, 4> params;
  for (std::size_t i = 1; i < parts.size() && i <= params.size(); ++i)
    params[i - 1] = platform::win32::WideToAnsi(parts[i]);
  return params;
}

// Everything the program holds for its life, built in the order the
// start-up needs it.
class UpdateProgram {
 public:
  UpdateProgram(HINSTANCE instance, common::ProgramVariant variant) : instance_(instance) {
    run_->config.variant = variant;
  }

  int Run() {
    view_ = Win32MainWindow::Create(instance_, run_->IsTollink());
    if (!view_) return 1;
    if (FormCreate()) {
      client_->Start();  // tmrCheck with DelayClient (Tollex) or DelayConnect (Tollink)
      window_->ApplyStartState();
    }
    view_->ShowAtStart();
    loop_.Run();
    FormClose();
    return 0;
  }

 private:
  // Window creation; false when an error stopped it (no run then).
  bool FormCreate() {
    common::UpdateConfig& config = run_->config;
    const std::array<std::string, 4> params = ProgramArguments();
    config.ExecParam1 = params[0];
    config.ExecParam2 = params[1];
    config.ExecParam3 = params[2];
    config.ExecParam4 = params[3];
    log_.FormInfo.FHNO = static_cast<std::int64_t>(view_->Handle());
    log_.FormInfo.FNAME = run_->IsTollink() ? "Tollink" : "Tollex";
    window_.emplace(*view_, MainWindowContext{config, log_, ini_, platform_.files, platform_.shell, platform_.clock});
    view_->SetEvents(&*window_);
    window_->SetCloseHandler([this] { FormClose(); });
    try {
      common::IniInfoRead(platform_.Get(), log_, config);
      window_->Initialize();  // caption, check boxes, 475 x 194
      self_.UpdateInitialSet();
      CreateRun();
      client_->Program_Initialize();
      const common::ServerSettings server = client_->LoadServerSettings();
      if (run_->IsTollink()) CreateSettingsPanel(server);
      log_.LogFileWrite(log_.FormInfo.FHNO, "L1", "uClient.FormCreate",
                        "Program Start - " + log_.FormInfo.FNAME + config.TitleSuffix[0], "1");
      if (!run_->IsTollink()) {
        self_.UpdateStartSet();
        self_.UpdateSystemChange();
      }
      return true;
    } catch (const std::exception& e) {
      ReportStartFailure(e);
      return false;
    }
  }

  // Called by the crash handler: the crash's line ends the run's lines.
  void OnCrash(std::string_view message) {
    if (run_->IsTollink()) RestoreParkedLauncher();
    log_.LogFileWrite(log_.FormInfo.FHNO, "E1", platform::kCrashFunction, message, "-1");
  }

  // A launcher that crashed after parking its own file and before moving the
  // delivered copy in would leave the logon start naming no file: the parked
  // launcher goes back in its place.
  void RestoreParkedLauncher() {
    const std::string launcher(kLauncherPath), parked = launcher + "_Temp";
    if (platform_.files.FileExists(launcher) || !platform_.files.FileExists(parked)) return;
    if (platform_.files.RenameFile(parked, launcher))
      log_.LogFileWrite(0, "L1", "uClient.TollinkChange", "Tollink[00] - Rename(" + parked + " -> " + launcher + ")", "1");
  }

  void CreateRun() {
    WindowRunContext context{*view_, *window_, boxes_, loop_, *run_, log_, ini_, platform_.files, platform_.shell};
    if (run_->IsTollink()) context.swap_launcher = [this] { return self_.TollinkChange(); };
    presenter_.emplace(std::move(context));
    client_ = std::make_unique<UpdateClient>(
        *run_, ClientPorts{loop_, sockets_, platform_.files, platform_.versions, log_, ini_,
                           system_values_, *presenter_, apply_, uploader_, closer_});
    // Applied files and uploads report on the window's log panel and file path.
    apply_.Attach(client_->Log(), [this](std::string_view text) { client_->SetFilePath(text); });
  }

  // pnlServer with the settings the connection goes by.
  void CreateSettingsPanel(const common::ServerSettings& server) {
    settings_view_ = launcher::win32::Win32ServerSettingsPanel::Create(view_->ServerPanel(), view_->Style());
    if (!settings_view_) return;
    settings_.emplace(*settings_view_, run_->config, ini_, boxes_, view_->Handle());
    settings_view_->SetEvents(&*settings_);
    settings_->Fill(server);
  }

  void ReportStartFailure(const std::exception& e) {
    log_.LogFileWrite(log_.FormInfo.FHNO, "E1", "uClient.FormCreate", common::ExceptionText(e, "Exception - "), "-1");
    if (!run_->config.MessageOutput) return;
    boxes_.Show({.text = platform::Utf8ToAnsi("프로그램 실행 중에 예기치 못한 오류가 발생했습니다.  \r\n\r\nError - ") +
                         e.what() + " (" + common::ExceptionClassName(e) + ")  ",
                 .caption = {},
                 .icon = platform::MessageBoxIcon::kError,
                 .buttons = platform::MessageBoxButtons::kOk,
                 .owner = view_->Handle()});
  }

  // The window is closing: Tollex swaps in a delivered launcher, the run
  // stops, the process ends with 0.
  [[noreturn]] void FormClose() {
    try {
      if (!run_->IsTollink()) self_.TollinkChange();
      if (client_) client_->Program_Finalization();
    } catch (const std::exception& e) {
      log_.LogFileWrite(log_.FormInfo.FHNO, "E1", "uClient.FormClose", common::ExceptionText(e, "Exception - "),
                        "-1");
    }
    ::ExitProcess(0);
  }

  HINSTANCE instance_;
  platform::Win32EventLoop loop_;
  platform::Win32Platform platform_;
  platform::Win32SocketFactory sockets_;
  platform::Win32MessageBoxes boxes_;
  common::LogWriter log_{platform_.files, platform_.clock};
  platform::win32::CrashLineScope crash_line_{[this](std::string_view message) { OnCrash(message); }};
  common::IniAccess ini_{platform_.files, log_};
  common::SystemUtilities system_{platform_.Get(), log_};
  protocol::UtilitySystemValues system_values_{system_};
  std::unique_ptr<protocol::UpdateRun> run_ = std::make_unique<protocol::UpdateRun>();
  protocol::LogWriterPort file_log_{log_};
  platform::Win32FileReader reader_;
  FileApply apply_{{platform_.files, platform_.shell, platform_.clock, system_, ini_, *run_, 0, {}}, file_log_};
  ClientUpload uploader_{{platform_.files, reader_, platform_.clock, log_, file_log_,
                          [this](std::string_view path) { return apply_.ProcFileDelete(path); }}};
  ProgramCloser closer_{platform_.windows, system_};
  // A service that is not used ends the program there and then, during
  // window creation: nothing else of the start runs, the window never shows.
  SelfReplacement self_{{run_->config, log_, ini_, platform_.files, platform_.clock, boxes_, system_,
                         [this] { FormClose(); }}};
  std::unique_ptr<Win32MainWindow> view_;
  std::optional<MainWindowPresenter> window_;
  std::optional<WindowRunPresenter> presenter_;
  std::unique_ptr<UpdateClient> client_;
  std::unique_ptr<launcher::win32::Win32ServerSettingsPanel> settings_view_;
  std::optional<launcher::ServerSettingsPresenter> settings_;
};

}  // namespace

int RunUpdateProgram(HINSTANCE instance, common::ProgramVariant variant) {
  const bool tollink = variant == common::ProgramVariant::kTollink;
  platform::win32::InstallCrashHandler(common::UpdateLogFolder(), tollink ? "Tollink" : "Tollex");
  // One running copy per executable name ("Tollex.exe", "Tollink.exe").
  platform::Win32SingleInstance guard;
  platform::Win32MessageBoxes boxes;
  if (!CheckSingleInstance(guard, boxes, platform::win32::ProgramPath())) return 0;
  auto program = std::make_unique<UpdateProgram>(instance, variant);
  return program->Run();
}

}  // namespace morvalen::apps
