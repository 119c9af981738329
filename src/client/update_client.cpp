/*
 * Drives one update run of the client through two timers and a socket. `Start` arms the check
 * timer with the configured delay. Its single tick repairs interrupted replacements, connects, and
 * enables the process timer. Each process tick asks `UpdateProcess` for the next request, chosen
 * from the flags in `run_.UpdateProcessStatus` and the current program's result slot, and
 * `WriteStreamProcess` builds and sends it. Answers come back through `ReadStreamProcess`, which
 * updates those flags and slots and enables the process timer again. Display and timer changes go
 * through `OnMain` onto the event loop, and `Program_Finalization` stops both timers, shuts the
 * socket and restarts ended programs.
 */
#include "client/update_client.h"

#include <algorithm>
#include <exception>

#include "client/client_upload.h"
#include "client/path_parts.h"
#include "client/run_phase.h"
#include "client/run_text.h"
#include "client/replace_repair.h"
#include "client/safe_replace.h"
#include "common/exception_text.h"
#include "common/managed_programs.h"
#include "common/program_arguments.h"
#include "common/server_settings.h"
#include "platform/ansi_case.h"
#include "protocol/message_functions.h"
#include "protocol/request_builder.h"
#include "protocol/response_numbers.h"
#include "protocol/response_splitter.h"
#include "protocol/upload_folder_archive.h"

namespace morvalen::client {
namespace {

// Function names written into log lines; they are not looked up anywhere.
constexpr std::string_view kFuncUpdateProcess = "uClient.UpdateProcess";
constexpr std::string_view kFuncReadStream = "uClient.ReadStreamProcess";
// Interval between process ticks; each tick sends at most one request.
constexpr std::chrono::milliseconds kProcessInterval{250};


// The update folder and the folders of the run's programs, each once.
std::vector<std::string> ManagedFolders(const common::UpdateConfig& config) {
  // The update folder comes first, so it is in the list even when the run has no programs.
  std::vector<std::string> folders{std::string(common::kUpdateFolder)};
  for (const std::string& program : config.ProgramPathList) {
    // A program given without a folder contributes nothing.
    const std::string folder = SplitPath(program).folder;
    if (folder.empty()) continue;
    // Compared ignoring case, so programs in `C:\Morvalen` and `c:\morvalen` give one entry.
    const bool known = std::any_of(folders.begin(), folders.end(), [&](const std::string& f) {
      return platform::EqualsIgnoreCase(f, folder);
    });
    if (!known) folders.push_back(folder);
  }
  return folders;
}

}  // namespace

// Adapts the protocol's log port: file writes pass the result as its text, while display lines go
// through `UpdateClient::LogWriteDisplay`, which also shows them in the window.
void UpdateClient::ClientLog::LogFileWrite(std::int64_t handle, std::string_view log_type, std::string_view func_name,
                                           std::string_view log_msg, protocol::LogResult result_code) {
  client_.ports_.log.LogFileWrite(handle, log_type, func_name, log_msg, result_code.text());
}

void UpdateClient::ClientLog::LogWriteDisplay(std::int64_t handle, std::string_view log_type,
                                              std::string_view func_name, protocol::LogResult result_code,
                                              std::string_view log_msg, bool log_write) {
  client_.LogWriteDisplay(handle, log_type, func_name, result_code, log_msg, log_write);
}

// The check timer's 200 ms interval here is replaced by the configured delay in `Start`. The
// socket gets this client as its callback target and `log_port_` for its own logging.
UpdateClient::UpdateClient(protocol::UpdateRun& run, ClientPorts ports, ConnectionOptions options)
    : run_(run), ports_(ports) {
  tmrCheck_ = ports_.loop.CreateTimer([this] { tmrCheckTimer(); });
  tmrCheck_->SetInterval(std::chrono::milliseconds(200));
  tmrProcess_ = ports_.loop.CreateTimer([this] { tmrProcessTimer(); });
  tmrProcess_->SetInterval(kProcessInterval);
  socket_ = std::make_unique<TdmClientSocket>(run_, ports_.sockets, ports_.loop, *this, ports_.apply, ports_.log,
                                              log_port_, ports_.uploader, options);
}

// Finalises on destruction as well, so both timers stop and the socket is shut down even when the
// owner never called `Program_Finalization`.
UpdateClient::~UpdateClient() { Program_Finalization(); }

// Every window and timer change below passes through here, to run on the event loop rather than on
// the caller's thread.
void UpdateClient::OnMain(const std::function<void()>& change) { ports_.loop.Invoke(change); }

int UpdateClient::Program_Initialize() {
  protocol::Program_Initialize(run_);
  return 0;
}

// When the settings cannot be read, the failure is logged and a default-constructed
// `ServerSettings` is still handed to `UseServer` and returned.
common::ServerSettings UpdateClient::LoadServerSettings() {
  common::ServerSettings server;
  try {
    server = common::ReadServerSettings(ports_.ini, run_.config.ConfigFilePath);
  } catch (const std::exception& e) {
    ports_.log.LogFileWrite(0, "E1", "uClient.Program_Display", common::ExceptionText(e, "Exception - "), "-1");
  }
  UseServer(server);
  return server;
}

void UpdateClient::Start() {
  // The launcher variant waits `DelayConnect` milliseconds and the others wait `DelayClient`
  // before the first connect.
  const std::int64_t delay = run_.IsTollink() ? run_.config.DelayConnect : run_.config.DelayClient;
  tmrCheck_->SetInterval(std::chrono::milliseconds(static_cast<std::uint32_t>(delay)));
  tmrCheck_->SetEnabled(true);
}

void UpdateClient::Program_Finalization() {
  if (tmrCheck_) tmrCheck_->SetEnabled(false);
  if (tmrProcess_) tmrProcess_->SetEnabled(false);
  if (socket_) socket_->Shutdown();
  // The window closes in the middle of the run: what the run ended, it starts again.
  ports_.presenter.RestartEndedPrograms();
}

void UpdateClient::tmrCheckTimer() {
  // The check timer fires once: it disables itself before doing any work.
  tmrCheck_->SetEnabled(false);
  const std::int64_t delay = run_.IsTollink() ? run_.config.DelayConnect : run_.config.DelayClient;
  // The window is brought up only for delays of at least 2000 ms, and not in start execution.
  if (delay >= 2000 && !common::IsStartExecution(run_.config)) ports_.presenter.ShowNormal();
  RepairLeftovers();
  // Connect exceptions are swallowed; a failed connect shows up on the next process tick through
  // `Connected()` and `ClientInfo.ConnectFail`.
  try {
    socket_->IdTCPClientConnect();
  } catch (...) {
  }
  // The process timer starts whatever the connect did.
  if (!tmrProcess_->Enabled()) tmrProcess_->SetEnabled(true);
}

// Before the first request: a replacement cut short by a crash or power cut
// is finished or undone now from its journal, whether or not the server has
// anything new for those files.
void UpdateClient::RepairLeftovers() {
  // A failed repair is logged and never stops the run.
  try {
    PatientFiles files(ports_.files, log_port_, "uClient.RepairLeftovers");
    ReplaceJournal journal(ports_.files, JournalPath(run_.IsTollink()));
    // The journal location depends on the variant, and repair is limited to the update folder and
    // the programs' folders.
    RepairAtStart(files, journal, log_port_, ManagedFolders(run_.config));
  } catch (const std::exception& e) {
    ports_.log.LogFileWrite(0, "E1", "uClient.RepairLeftovers", common::ExceptionText(e), "-1");
  }
}

// ---- display ---------------------------------------------------------------

int UpdateClient::ProcStepDisplay(int Index, std::string_view ProcStr) {
  // Always returns 0.
  OnMain([&] { ports_.presenter.ShowStep(Index, ProcStr); });
  return 0;
}

int UpdateClient::LogWriteDisplay(std::int64_t SocketHandle, std::string_view LogType, std::string_view FuncName,
                                  protocol::LogResult ResultCode, std::string_view LogMsg, bool LogWrite) {
  try {
    // Converted here, outside `OnMain`, so a conversion exception is caught below and logged as an
    // error line.
    const std::string message = protocol::DisplayMessage(LogMsg);
    OnMain([&] {
      ports_.presenter.ShowLogLine(SocketHandle, LogType, message);
      // With `LogWrite` false the line is only shown in the window and never written to the log
      // file.
      if (LogWrite) ports_.log.LogFileWrite(SocketHandle, LogType, FuncName, message, ResultCode.text());
    });
    // 1 when shown, 0 when converting or showing threw.
    return 1;
  } catch (const std::exception& e) {
    ports_.log.LogFileWrite(SocketHandle, "E1", "uClient.LogWriteDisplay", common::ExceptionText(e), "-1");
    return 0;
  }
}

int UpdateClient::LogFrameDisplay(std::int64_t SocketHandle, std::string_view LogType, std::string_view FuncName,
                                  protocol::LogResult ResultCode, const common::FrameMessage& LogMsg) {
  try {
    // Prefix and frame are converted separately: the panel shows them joined, and the log file
    // receives them as a pair. Unlike `LogWriteDisplay`, frame lines are always written to the
    // file.
    const std::string prefix = protocol::DisplayMessage(LogMsg.prefix);
    const std::string frame = protocol::DisplayMessage(LogMsg.frame);
    OnMain([&] {
      ports_.presenter.ShowLogLine(SocketHandle, LogType, prefix + frame);
      ports_.log.LogFileWrite(SocketHandle, LogType, FuncName, common::FrameMessage{prefix, frame},
                              ResultCode.text());
    });
    return 1;
  } catch (const std::exception& e) {
    ports_.log.LogFileWrite(SocketHandle, "E1", "uClient.LogWriteDisplay", common::ExceptionText(e), "-1");
    return 0;
  }
}

void UpdateClient::EnableProcessTimer() {
  // The socket is told the answer was handled before the next tick can be scheduled.
  socket_->AnswerHandled();
  OnMain([&] {
    // Checked first, so a timer that is already running is left as it is.
    if (!tmrProcess_->Enabled()) tmrProcess_->SetEnabled(true);
  });
}

void UpdateClient::SetProgress(ProgressBarId bar, std::int64_t max, std::int64_t position) {
  // `bars_` mirrors what was last shown, so `SetProgressPosition` can resend the stored maximum
  // with a new position.
  OnMain([&] {
    (bar == ProgressBarId::kAll ? bars_.all_max : bars_.now_max) = max;
    (bar == ProgressBarId::kAll ? bars_.all_position : bars_.now_position) = position;
    ports_.presenter.SetProgressBar(bar, max, position);
  });
}

void UpdateClient::SetProgressPosition(ProgressBarId bar, std::int64_t position) {
  OnMain([&] {
    std::int64_t& stored = bar == ProgressBarId::kAll ? bars_.all_position : bars_.now_position;
    stored = position;
    // For example, `SetProgress(kAll, 10, 3)` followed by `SetProgressPosition(kAll, 7)` shows
    // maximum 10 at position 7.
    ports_.presenter.SetProgressBar(bar, bar == ProgressBarId::kAll ? bars_.all_max : bars_.now_max, stored);
  });
}

void UpdateClient::WithBars(const std::function<void(const Bars&)>& change) {
  // Gives a caller read access to the mirrored bars on the event loop.
  OnMain([&] { change(bars_); });
}

void UpdateClient::SetLabel(ProgressLabel label, std::string_view text) {
  OnMain([&] { ports_.presenter.SetLabel(label, text); });
}

void UpdateClient::SetFilePath(std::string_view text) {
  OnMain([&] { ports_.presenter.SetFilePath(text); });
}

// ---- run state machine -----------------------------------------------------

protocol::TUpdateResultStatus& UpdateClient::CurrentResult() {
  // Throws `out_of_range` when `CurProgramCode` is not a program slot; every caller runs inside a
  // try block that logs the exception.
  const int code = run_.config.CurProgramCode;
  if (!protocol::IsProgramSlot(code)) throw std::out_of_range("program code " + std::to_string(code));
  return run_.UpdateResultStatus[code];
}

std::string UpdateClient::ProgramDisplayName() const {
  // An unparseable or out-of-range `PROGRAM_CODE` falls back to index 99. For example, `" 06"`
  // gives 6 and `"ab"` gives 99.
  std::optional<std::int64_t> code = common::ParseInteger(common::Trim(run_.UpdateDefaultInfo().PROGRAM_CODE));
  int index = code && *code >= 0 && *code < common::kProgramSlots ? static_cast<int>(*code) : 99;
  return std::string(common::ProgramName(index));
}

void UpdateClient::StepLog(int step, std::string_view type, protocol::LogResult result, std::string_view suffix) {
  // The line reads `Update Process[`, then the step in two digits, then the caller's suffix, which
  // supplies the closing bracket.
  LogWriteDisplay(0, type, kFuncUpdateProcess, result, "Update Process[" + TwoDigits(step) + std::string(suffix), true);
}

void UpdateClient::tmrProcessTimer() {
  // A tick that arrives while another is still running, for example while a question box is open,
  // returns at once.
  if (in_tick_) return;
  in_tick_ = true;
  // Disabled for the whole tick; the last line decides whether another tick follows.
  tmrProcess_->SetEnabled(false);
  bool TimerRedo = false;
  try {
    // `UPDATE_CLOSE` is set by the A301 answer, so the tick after it reports the run as finished
    // instead of sending anything.
    if (run_.UpdateProcessStatus.UPDATE_CLOSE) {
      ports_.presenter.RunFinished();
    } else {
      WriteStreamProcess(UpdateProcess(TimerRedo));
    }
  } catch (const std::exception& e) {
    ports_.log.LogFileWrite(ports_.log.FormInfo.FHNO, "E1", "uClient.tmrProcessTimer",
                            common::ExceptionText(e, "Exception - "), "-1");
  }
  // The timer may have been enabled during the tick: by the end of a
  // connection that failed while the request was written or while a
  // question was open. That is kept, so the next tick ends the run.
  tmrProcess_->SetEnabled(TimerRedo || tmrProcess_->Enabled());
  in_tick_ = false;
}

int UpdateClient::WriteStreamProcess(RunRequest request) {
  // Nothing to send; returns 0.
  if (request == RunRequest::kNone) return 0;
  try {
    protocol::RequestEnvironment env{ports_.files, ports_.system, log_port_};
    // Written only when the request was built (1) and `SEND_FLAG` is clear; in every other case
    // the method still returns 1.
    if (protocol::CreateRequestMsg(run_, env, 0, MessageNumber(request)) == 1 && !run_.UpdateProcessStatus.SEND_FLAG)
      socket_->IdTCPClientWriteBuffer();
    return 1;
  } catch (const std::exception& e) {
    ports_.log.LogFileWrite(0, "E1", "uClient.WriteStreamProcess",
                            common::ExceptionText(e) + ", " + std::to_string(MessageNumber(request)), "-1");
    return 0;
  }
}

void UpdateClient::ConnectFailure() {
  protocol::TClientInfo& info = run_.ClientInfo;
  // Programs ended so far are restarted, whichever way the failure is reported.
  ports_.presenter.RestartEndedPrograms();
  // In start execution the failure is only logged and the window closes, without a message box.
  if (common::IsStartExecution(run_.config)) {
    ports_.log.LogFileWrite(0, "E1", kFuncUpdateProcess, "UpdateServer Connect Fail - Start Execute", "-900");
    ports_.log.LogFileWrite(0, "L1", kFuncUpdateProcess, "Program Close - Forced Termination", "1");
    ports_.presenter.CloseWindow();
    return;
  }
  ports_.log.LogFileWrite(0, "E1", kFuncUpdateProcess, "UpdateServer Connect Fail - Common Execute", "-900");
  if (ports_.presenter.IsMinimised()) ports_.presenter.ShowNormal();
  // Defaults apply when the socket recorded no failure name or message.
  if (common::Trim(info.ConnectFailName).empty())
    info.ConnectFailName = run_.IsTollink() ? "EIdSocketError(c)" : "EIdSocketError(u)";
  if (common::Trim(info.ConnectFailMsg).empty()) info.ConnectFailMsg = "Socket Error # 10061 Connection refused.";
  // The window stays open with the failure shown until the user closes it.
  if (!run_.config.MessageOutput) return;
  const std::string count = std::to_string(info.ReConnectCount);
  const std::string blanks = "          ";
  // The name set by the `ServerFull` answer in `HandleResponse` selects the try-again-later
  // advice; any other name gets the contact-the-administrator advice. Both carry the reconnect
  // count.
  const std::string advice = info.ConnectFailName == Ansi("서버 연결 제한")
                                 ? Ansi("잠시 후 다시 시도해 주세요. (") + count + ")" + blanks
                                 : Ansi("시스템 관리자에게 문의하십시오. (") + count + ")" + blanks;
  ports_.presenter.ShowError(Ansi("업데이트 서버 연결에 실패하였습니다.") + blanks + "\r\n\r\n" + advice + "\r\n" +
                             "\r\n" + Ansi("[연결 에러]") + "\r\n" + "- " + info.ConnectFailName + blanks + "\r\n" +
                             "- " + info.ConnectFailMsg + blanks);
}

void UpdateClient::ShowSkipped(std::string_view code, std::string_view text, std::string_view detail) {
  // Fills both bars to 10 of 10 and shows the code followed by the message text after its dash;
  // for example, `"SW129 - Done"` shows as `"SW129 - Done"` plus the detail.
  std::string split;
  SplitMessage(text, "-", split);
  SetProgress(ProgressBarId::kAll, 10, 10);
  SetProgress(ProgressBarId::kNow, 10, 10);
  SetFilePath(std::string(code) + " - " + split + std::string(detail));
}

RunRequest UpdateClient::UpdateProcess(bool& TimerRedo) {
  try {
    // 1. Connection.
    if (!socket_->Connected()) {
      // Not connected and no failure recorded yet: the connect is still pending, so the next tick
      // checks again.
      if (!run_.ClientInfo.ConnectFail) {
        TimerRedo = true;
        return RunRequest::kNone;
      }
      ConnectFailure();
      return RunRequest::kConnectFailed;
    }
    // 2-4. Codes and programs.
    if (const std::optional<RunRequest> failed = CheckIdentity()) return *failed;
    // 5. Update information.
    if (!run_.UpdateProcessStatus.R102_OK) return RequestUpdateInformation();
    return ProgramStep(TimerRedo);
  } catch (const std::exception& e) {
    ports_.log.LogFileWrite(0, "E1", kFuncUpdateProcess, common::ExceptionText(e), "-901");
    return RunRequest::kStepFailed;
  }
}

namespace {

// A check of the run's start (steps 2 to 4), passed once; shown and logged
// whichever way it goes.
struct IdentityCheck {
  int step;
  // Refers to the run's status flag, so a passed check stays passed for the rest of the run.
  bool& passed;
  bool ok;
  std::string_view subject;      // UTF-8
  std::string_view failed_word;  // UTF-8
  RunRequest failed_request;
  protocol::LogResult failed_result;
  std::string_view log_name;
  // `shown` goes into the step display, and `logged` into the log line between parentheses.
  std::string shown, logged;
};

}  // namespace

// Steps 2 to 4, each passed once: the update code, the device code and the
// programs to update. The request of a failed check.
std::optional<RunRequest> UpdateClient::CheckIdentity() {
  protocol::TUpdateProcessStatus& status = run_.UpdateProcessStatus;
  const common::UpdateConfig& config = run_.config;
  const common::TUpdateDefaultInfo& info = config.UpdateDefaultInfo;
  const std::string count = std::to_string(config.ProgramCount);
  // Checked in this order. The update and device codes must be exactly 10 characters, and at least
  // one program must be configured. An empty `DEVICE_CODE` gives `kDeviceCode`, whose A101 answer
  // stores the code the server assigned.
  const IdentityCheck checks[] = {
      {2, status.R100_OK, info.UPDATE_CODE.size() == 10, "업데이트 코드", "진행불가", RunRequest::kNoUpdateCode, protocol::LogResult{"-902"},
       "Update Code Check", info.UPDATE_CODE, info.UPDATE_CODE},
      {3, status.R101_OK, info.DEVICE_CODE.size() == 10, "관리 코드", "코드요청", RunRequest::kDeviceCode, protocol::LogResult{"-101"},
       "Device Code Check", info.DEVICE_CODE, info.DEVICE_CODE},
      {4, status.PROGRAM_CHECK, config.ProgramCount != 0, "업데이트 프로그램", "설정필요", RunRequest::kNoPrograms,
       protocol::LogResult{"-903"}, "Update Program Count", count + "EA", count},
  };
  for (const IdentityCheck& check : checks) {
    // Checks already passed are neither shown nor logged again.
    if (check.passed) continue;
    // The first failure stops the loop, so later checks wait until it passes.
    if (!check.ok) {
      ProcStepDisplay(check.step, Ansi(std::string(check.subject) + " 미확인  ") + Quoted(Ansi(check.failed_word)));
      StepLog(check.step, "E1", check.failed_result, "] - " + std::string(check.log_name) + "(NG)");
      return check.failed_request;
    }
    check.passed = true;
    ProcStepDisplay(check.step, Ansi(std::string(check.subject) + " 확인  ") + Quoted(check.shown));
    StepLog(check.step, "L1", protocol::kLogOk, "] - " + std::string(check.log_name) + "(" + check.logged + ")");
  }
  return std::nullopt;
}

// Step 5: the next program's information is asked for.
RunRequest UpdateClient::RequestUpdateInformation() {
  common::UpdateConfig& config = run_.config;
  common::TUpdateDefaultInfo& info = config.UpdateDefaultInfo;
  // Set before the request is sent, so the next tick moves on to `ProgramStep`.
  run_.UpdateProcessStatus.R102_OK = true;
  const std::size_t pos = static_cast<std::size_t>(config.ProgramPos);
  // `at()` throws when `ProgramPos` lies past the lists; an unparseable code becomes program 0.
  config.CurProgramCode =
      static_cast<int>(common::ParseInteger(common::Trim(config.ProgramCodeList.at(pos))).value_or(0));
  info.PROGRAM_CODE = TwoDigits(config.CurProgramCode);
  config.CurProgramPath = config.ProgramPathList.at(pos);
  config.CurProgramVersion.clear();
  // The version stays empty when the program's file gives none.
  if (auto version = ports_.versions.Read(config.CurProgramPath)) config.CurProgramVersion = version->ToString();
  ProcStepDisplay(5, Ansi("업데이트 정보 요청  ") + Quoted(ProgramDisplayName()));
  StepLog(5, "L1", protocol::kLogOk, "] - Request Update Infomation(" + info.PROGRAM_CODE + ")");
  return RunRequest::kUpdateInformation;
}

// Steps 6 to 14 of the current program: its update, its script and, after
// the last program, the end of communication.
RunRequest UpdateClient::ProgramStep(bool& TimerRedo) {
  protocol::TUpdateProcessStatus& status = run_.UpdateProcessStatus;
  protocol::TUpdateResultStatus& slot = CurrentResult();
  const bool tollink = run_.IsTollink();
  const std::string name = Quoted(ProgramDisplayName());
  const std::string& code = run_.UpdateDefaultInfo().PROGRAM_CODE;
  // 6. Update progress.
  if (!status.R103_OK) {
    // Nothing when the user declined; the update phase then counts as carried on, and
    // `FinishPhase` below asks for its result.
    if (const std::optional<RunRequest> request = RequestUpdateProgress(name)) return *request;
  }
  // 7-8. Download still running; update result.
  if (const std::optional<RunRequest> next = FinishPhase(RunPhase::kUpdate, status.R104_OK, name, TimerRedo)) {
    // Only once the update result is requested, never while the download is still arriving
    // (`kNone`), are the launcher's script flags set.
    if (*next != RunRequest::kNone && tollink) {
      // The launcher applies no scripts: the script phase counts as done.
      status.R202_OK = status.R203_OK = status.R204_OK = true;
      slot.ScriptComplete = true;
    }
    return *next;
  }
  // 9. Script information.
  if (!status.R202_OK) {
    // Each flag is set before its request is returned, so each request goes out once per program.
    status.R202_OK = true;
    ProcStepDisplay(9, Ansi("스크립트 정보 요청  ") + name);
    StepLog(9, "L1", protocol::kLogOk, "] - Request Script Infomation(" + code + ")");
    return RunRequest::kScriptInformation;
  }
  // 10. Script progress.
  if (!status.R203_OK) {
    status.R203_OK = true;
    // Marks the script phase as started for the result slot.
    slot.ScriptOn = true;
    ProcStepDisplay(10, Ansi("스크립트 진행 요청  ") + name);
    StepLog(10, "L1", protocol::kLogOk, "] - Request Script Progress(" + code + ")");
    return RunRequest::kScriptProgress;
  }
  // 11-12. Script download still running; script result.
  if (const std::optional<RunRequest> next = FinishPhase(RunPhase::kScript, status.R204_OK, name, TimerRedo)) return *next;
  // 13. End of communication.
  if (!status.R301_OK) {
    status.R301_OK = true;
    ProcStepDisplay(13, tollink ? Ansi("업데이트 연결 확인") : Ansi("업데이트 통신 완료"));
    StepLog(13, "L1", protocol::kLogOk, "] - Update Process End");
    return RunRequest::kEndOfCommunication;
  }
  // 14. Waiting for the final confirmation.
  TimerRedo = true;
  return RunRequest::kNone;
}

// Step 6: the download is asked for, once the user allowed a running
// program to be ended; declined, the update phase ends without it (and the
// run goes on: nothing).
std::optional<RunRequest> UpdateClient::RequestUpdateProgress(const std::string& name) {
  protocol::TUpdateProcessStatus& status = run_.UpdateProcessStatus;
  common::UpdateConfig& config = run_.config;
  protocol::TUpdateResultStatus& slot = CurrentResult();
  bool declined = false;
  // The launcher asks nothing and goes straight to the download.
  if (!run_.IsTollink()) {
    const int mode = config.UpdateSwitchCode;
    // In start execution a minimised window is brought up for the question, unless the switch code
    // is 1, 2 or 3.
    if (common::IsStartExecution(config) && ports_.presenter.IsMinimised() && mode != 1 && mode != 2 && mode != 3)
      ports_.presenter.ShowNormal();
    // Returns 1 to go on, 2 when declined, `kConnectionEndedWhileAsking` when the connection
    // ended, or 0 after an exception, which counts as going on.
    const int answer = StartUpdateMsg(config.ProgramPos);
    // The end of the connection has enabled the timer: its tick ends the run.
    if (answer == kConnectionEndedWhileAsking) return RunRequest::kNone;
    declined = answer == 2;
  }
  // Set either way, so step 6 is never repeated for this program.
  status.R103_OK = true;
  if (declined) {
    // The CW149 continue code marks the update phase as carried on, so `FinishPhase` requests its
    // result straight away, after showing this reason.
    slot.UpdateContinue = true;
    slot.UpdateContinueCode = "CW149";
    protocol::CreateResultMsg(log_port_, 0, "CW149", slot.UpdateContinueMsg);
    ShowSkipped("CW149", slot.UpdateContinueMsg, "");
    return std::nullopt;
  }
  slot.UpdateOn = true;
  ProcStepDisplay(6, Ansi("업데이트 진행 요청  ") + name);
  StepLog(6, "L1", protocol::kLogOk, "] - Request Update Progress(" + run_.UpdateDefaultInfo().PROGRAM_CODE + ")");
  return RunRequest::kUpdateProgress;
}

// The end of a phase: while its data block is still coming, nothing and the
// timer again; then, once, the request of its result (shown and logged,
// after the reason when the phase ended without a download). Nothing when
// the result has been sent.
std::optional<RunRequest> UpdateClient::FinishPhase(RunPhase phase, bool& result_sent, const std::string& name,
                                             bool& TimerRedo) {
  // Completion and carried-on state of this phase, taken from the current program's result slot.
  const PhaseFields fields = FieldsOf(CurrentResult(), phase);
  // Neither complete nor carried on: the data block is still arriving, so nothing is sent and the
  // timer runs again.
  if (!fields.complete() && !fields.carried_on()) {
    TimerRedo = true;
    return RunRequest::kNone;
  }
  // Result already requested: the caller moves on to the next step.
  if (result_sent) return std::nullopt;
  const PhaseSteps& steps = StepsOf(phase);
  const std::string& code = run_.UpdateDefaultInfo().PROGRAM_CODE;
  // The phase ended without a download, so its reason is shown at the progress step before the
  // result step.
  if (fields.carried_on()) {
    std::string text;
    protocol::CreateResultMsg(log_port_, 0, fields.continue_code(), text);
    ProcStepDisplay(steps.progress_step, Ansi(steps.stopped) + name + " -> " + text);
    StepLog(steps.progress_step, "L1", protocol::kLogOk, std::string(steps.skip_log) + code + ")");
  }
  // Set before returning, so the result is requested only once.
  result_sent = true;
  ProcStepDisplay(steps.result_step, Ansi(steps.result_text) + name);
  StepLog(steps.result_step, "L1", protocol::kLogOk, std::string(steps.result_log) + code + ")");
  return steps.result_request;
}

int UpdateClient::StartUpdateMsg(int Idx) {
  try {
    const common::UpdateConfig& config = run_.config;
    const std::size_t at = static_cast<std::size_t>(Idx);
    // Nothing to end, and the run goes on (1), when the program is not marked running (`"1"`) or
    // its index lies past the list.
    if (at >= config.ProgramRunningList.size() || config.ProgramRunningList[at] != "1") return 1;
    // An unparseable code becomes 0.
    const int code = static_cast<int>(common::ParseInteger(common::Trim(config.ProgramCodeList.at(at))).value_or(0));
    // With switch code 3 the program is ended without asking.
    if (config.UpdateSwitchCode != 3) {
      const std::string blanks = "          ";
      const std::string text = Ansi("업데이트 시 실행중인 프로그램이 강제종료됩니다.") + blanks + "\r\n" +
                               Ansi("진행하시겠습니까?") + blanks + "\r\n\r\n" + Ansi("* 프로그램명 : ") +
                               std::string(common::ProgramName(code)) + "\r\n" + Ansi("* 자동재실행 : ") +
                               (config.ReExecute ? Ansi("활성화") : Ansi("비활성화"));
      if (!ports_.presenter.AskYesNo(text)) return 2;
      // The connection may have ended while the question was open (the box
      // serves the receive thread meanwhile): the run is over then, and
      // nothing is ended for it.
      if (!socket_->Connected()) {
        ports_.log.LogFileWrite(0, "L1", "uClient.StartUpdateMsg",
                                "Program Not Closed - Connection Ended While Asking, " +
                                    std::string(common::ProgramName(code)),
                                "0");
        return kConnectionEndedWhileAsking;
      }
    }
    // The index is recorded only when ending succeeded, so `RestartEndedPrograms` restarts only
    // programs this run ended.
    if (ports_.programs.EndProgram(code)) run_.EndedPrograms.push_back(at);
    return 1;
  } catch (const std::exception& e) {
    ports_.log.LogFileWrite(0, "E1", "uClient.StartUpdateMsg", common::ExceptionText(e), "-1");
    // Returns 0; `RequestUpdateProgress` treats that the same as going on.
    return 0;
  }
}

int UpdateClient::ErrorProcess(int ErrIndex) {
  try {
    protocol::TUpdateProcessStatus& status = run_.UpdateProcessStatus;
    // Marks every per-program request through R204 as sent, and both phases as carried on in
    // error, so the current program's remaining steps are skipped. `R301_OK` stays clear, so end
    // of communication is still requested.
    status.R101_OK = status.R102_OK = status.R103_OK = status.R104_OK = true;
    status.R202_OK = status.R203_OK = status.R204_OK = true;
    protocol::TUpdateResultStatus& slot = CurrentResult();
    slot.UpdateContinue = true;
    slot.ScriptContinue = true;
    slot.UpdateError = true;
    // Stored as decimal text, for example 90 gives `"90"`.
    slot.UpdateErrorCode = std::to_string(ErrIndex);
    slot.UpdateErrorMsg.clear();
    return 1;
  } catch (const std::exception& e) {
    ports_.log.LogFileWrite(0, "E1", "uClient.ErrorProcess", common::ExceptionText(e), "-1");
    return 0;
  }
}

// The second parameter is ignored, and the method always returns 1.
int UpdateClient::SplitMessage(std::string_view ResultMsg, std::string_view, std::string& SplitStr) {
  // The text after the first dash and the character following it. For example, `"SW129 - Done"`
  // has its dash at 6 and yields `"Done"`. Without a dash, only the first character is dropped:
  // `"abc"` yields `"bc"`.
  std::size_t dash = ResultMsg.find('-');
  if (dash == std::string_view::npos) {
    SplitStr = ResultMsg.empty() ? std::string() : std::string(ResultMsg.substr(1));
  } else {
    // A dash that is the last character yields an empty string.
    SplitStr = dash + 2 <= ResultMsg.size() ? std::string(ResultMsg.substr(dash + 2)) : std::string();
  }
  return 1;
}

// ---- response handling -----------------------------------------------------

int UpdateClient::ReadStreamProcess(std::string_view ReadStream) {
  bool enable_timer = false;
  int result = 0;
  try {
    result = HandleResponse(ReadStream, enable_timer);
  } catch (const std::exception& e) {
    ports_.log.LogFileWrite(0, "E1", kFuncReadStream, common::ExceptionText(e), "-1");
    // A throwing handler returns 0, but the receive state is still reset below.
    result = 0;
  }
  // The receive state is reset before the run timer is enabled, so that the
  // next tick never sees half of it; for A103 and A203 the receive loop does
  // both after the data block.
  const std::string& recv = run_.UpdateProcessStatus.RECV_CODE;
  // A103 and A203 are excluded because the receive loop resets the state and enables the timer
  // itself, after their data block.
  if (recv != "A103" && recv != "A203") {
    socket_->IdTCPClientBufferClear();
    if (enable_timer) EnableProcessTimer();
  }
  return result;
}

int UpdateClient::HandleResponse(std::string_view line, bool& enable_timer) {
  const bool tollink = run_.IsTollink();
  // 1. Server full.
  if (line == std::string("\x02") + "ServerFull" + "\x03") {
    run_.ClientInfo.ConnectFailName = Ansi("서버 연결 제한");
    run_.ClientInfo.ConnectFailMsg = "Maximum Connection Limit Exceeded";
    // The server serves no request on this connection: the run ends as a
    // failed connection, with the advice to try again later.
    run_.ClientInfo.ConnectFail = true;
    // The failure path runs on a later tick, once the socket reports it is no longer connected.
    socket_->ConnectionRefusedByServer();
    enable_timer = true;
    return 0;
  }
  // 2. The raw telegram and its fields.
  const protocol::TResponse_Buffer raw = protocol::ToResponseBuffer(line);
  std::copy(raw.begin(), raw.end(), run_.ResponseBuffer.begin());
  const protocol::TResponse_AnsiStr fields = protocol::SplitResponse(run_.ResponseBuffer);
  // 3. Result code.
  const std::string code = common::Trim(fields.RESULT_CODE);
  std::string text;
  // `text` is filled whether or not the code counts as success.
  const bool success = protocol::CreateResultMsg(log_port_, 0, code, text);
  LogWriteDisplay(0, "L3", kFuncReadStream, protocol::kLogOk, "Result Code = " + code + ", " + text, true);

  protocol::TUpdateResultStatus& slot = CurrentResult();
  const std::string& sent = run_.UpdateProcessStatus.SEND_CODE;
  // 4. Message type.
  if (sent.substr(std::min<std::size_t>(1, sent.size()), 3) != fields.MSG_TYPE.substr(1, 3) && !slot.UpdateError) {
    ErrorProcess(90);
    if (!tollink) slot.UpdateOn = slot.ScriptOn = false;
    ProcStepDisplay(99, Ansi("업데이트 진행 불가  ") + Quoted(Ansi("전문타입 불일치")));
    LogWriteDisplay(0, "E1", kFuncReadStream, protocol::kLogFail,
                    "Message Type Error, Send(" + sent + "), Recv(" + fields.MSG_TYPE + ")", true);
    enable_timer = true;
    return 0;
  }
  // 5. Database error.
  if (!success && code.size() >= 5 && code[4] == 'F' && !slot.UpdateError) {
    ErrorProcess(95);
    if (!tollink) slot.UpdateOn = slot.ScriptOn = false;
    ProcStepDisplay(99, Ansi("업데이트 진행 불가  ") + Quoted(Ansi("데이터베이스 서버 에러")));
    LogWriteDisplay(0, "E1", kFuncReadStream, protocol::kLogFail, "Database Server Error", true);
    enable_timer = true;
    return 0;
  }
  // 6. By message type.
  enable_timer = HandleAnswer(fields, success, code, text);
  return 1;
}

// An answer of the run by its type; true when the run goes on with the
// next tick (every type it knows).
bool UpdateClient::HandleAnswer(const protocol::TResponse_AnsiStr& fields, bool success, const std::string& code,
                                const std::string& text) {
  const std::string& type = fields.MSG_TYPE;
  if (type == "A101") {
    // Stored both in memory and in the config file, under `UpdateInfo/DeviceCode`, so later runs
    // pass step 3.
    run_.UpdateDefaultInfo().DEVICE_CODE = common::Trim(fields.DEVICE_CODE);
    ports_.ini.IniWrite(run_.config.ConfigFilePath, "UpdateInfo", "DeviceCode", run_.UpdateDefaultInfo().DEVICE_CODE);
  } else if (type == "A102") {
    HandleA102(fields, success, code, text);
  } else if (type == "A104") {
    // The launcher leaves upload archives in place.
    if (!run_.IsTollink()) HandleA104();
  } else if (type == "A202") {
    HandleA202(fields, success, code, text);
  } else if (type == "A204") {
    common::UpdateConfig& config = run_.config;
    // Moves to the next program. While programs remain, its per-program flags are cleared, so the
    // next tick starts at step 5; after the last program they stay set, and step 13 follows.
    ++config.ProgramPos;
    if (config.ProgramPos < config.ProgramCount) {
      protocol::TUpdateProcessStatus& status = run_.UpdateProcessStatus;
      status.R102_OK = status.R103_OK = status.R104_OK = false;
      status.R202_OK = status.R203_OK = status.R204_OK = false;
    }
  } else if (type == "A301") {
    run_.UpdateProcessStatus.UPDATE_CLOSE = true;
  } else {
    // Unknown type: no further tick is scheduled by this answer.
    return false;
  }
  return true;
}

void UpdateClient::HandleA102(const protocol::TResponse_AnsiStr& fields, bool success, const std::string& code,
                              const std::string& text) {
  const int i = run_.config.CurProgramCode;
  protocol::TUpdateResultStatus& slot = CurrentResult();
  // Cleared on every A102, so a previous program's outcome never carries over.
  slot.UpdateNotExist = slot.UpdateAlready = slot.UpdateContinue = false;
  slot.UpdateContinueCode.clear();
  slot.UpdateContinueMsg.clear();
  if (!success) {
    // A failed answer means no download is requested. SW128 marks no update and SW129 marks
    // already updated; any other failure code is only carried on.
    run_.UpdateProcessStatus.R103_OK = true;
    if (code == "SW128") {
      slot.UpdateNotExist = true;
    } else if (code == "SW129") {
      slot.UpdateAlready = true;
    }
    slot.UpdateContinue = true;
    slot.UpdateContinueCode = code;
    slot.UpdateContinueMsg = text;
    // Shown only; an unparseable id shows as 0.
    const std::int64_t id = common::ParseInteger(common::Trim(fields.UPDATE_ID)).value_or(0);
    ShowSkipped(code, text, "(" + std::to_string(id) + ")");
  }
  protocol::TUpdateListInfo& list = run_.UpdateListInfo[i];
  // Reset before filling, and unparseable numbers become -1.
  list = {};
  list.UPDATE_ID = common::Trim(fields.UPDATE_ID);
  list.UPDATE_FILE_COUNT = static_cast<std::int32_t>(protocol::AlignedNumber(fields.UPDATE_COUNT).value_or(-1));
  list.UPDATE_FILE_SIZE = protocol::AlignedNumber(fields.UPDATE_SIZE).value_or(-1);
  list.UPDATE_USED = static_cast<std::int32_t>(protocol::AlignedNumber(fields.UPDATE_PERM).value_or(-1));
  list.UPDATE_MAIN_NAME = fields.REMARK_01;
  list.UPDATE_LOCAL_VERS = run_.config.CurProgramVersion;
  // Returns before the get code, the re-execute flag and the delays are taken.
  if (run_.IsTollink()) return;  // the launcher takes neither the flags nor the delays
  list.UPDATE_GET_CODE = common::Trim(fields.REMARK_03);
  common::UpdateConfig& config = run_.config;
  const std::size_t pos = static_cast<std::size_t>(config.ProgramPos);
  // Stored only when `ProgramPos` lies within the list.
  if (pos < config.ProgramReExecList.size()) config.ProgramReExecList[pos] = common::Trim(fields.REMARK_02);
  const std::string delays = common::Trim(fields.SCRIPT_SIZE);
  // The field carries two six-character delays: characters 0 to 5 for connect and 6 to 11 for
  // client. For example, `"500"` gives the connect delay from `"500"`, while the client delay
  // falls back to 200 because the length 3 is at most 6.
  auto delay = [&](std::size_t from) -> std::int64_t {
    if (delays.size() <= from) return 200;
    return protocol::AlignedNumber(std::string_view(delays).substr(from, 6)).value_or(200);
  };
  SetExecuteDelay("DelayConnect", "Set Execute Delay(Connect) - ", config.DelayConnect, delay(0));
  SetExecuteDelay("DelayClient", "Set Execute Delay(Client) - ", config.DelayClient, delay(6));
}

void UpdateClient::SetExecuteDelay(std::string_view key, std::string_view label, std::int64_t& current,
                                   std::int64_t wanted) {
  // An unchanged delay writes and logs nothing.
  if (wanted == current) return;
  // Written to the config file's `StartDelay` section and logged as old to new. The in-memory
  // value changes only after that, and it only matters to a later `Start`.
  ports_.ini.IniWrite(run_.config.ConfigFilePath, "StartDelay", key, std::to_string(wanted));
  ports_.log.LogFileWrite(0, "L5", kFuncReadStream,
                          std::string(label) + std::to_string(current) + " -> " + std::to_string(wanted), "1");
  current = wanted;
}

void UpdateClient::HandleA104() {
  const std::string& get_code = run_.UpdateListInfo[run_.config.CurProgramCode].UPDATE_GET_CODE;
  // The third and fourth characters of the get code select the folder. For example, `"0103"` gives
  // 3; codes shorter than 4 characters, or unparseable, give 0.
  const std::int64_t folder =
      get_code.size() >= 4 ? common::ParseInteger(get_code.substr(2, 2)).value_or(0) : 0;
  // The archive the upload left beside its folder (selector digits 3-4).
  std::string_view path = UploadFolderTable(folder);
  // No folder for this selector: nothing is removed.
  if (path.empty()) return;
  const std::string archive = protocol::UploadArchivePath(path);
  // Removed only when it exists.
  if (ports_.files.FileExists(archive)) ports_.files.RemoveFile(archive);
}

void UpdateClient::HandleA202(const protocol::TResponse_AnsiStr& fields, bool success, const std::string& code,
                              const std::string& text) {
  protocol::TUpdateResultStatus& slot = CurrentResult();
  slot.ScriptNotExist = slot.ScriptAlready = slot.ScriptContinue = false;
  slot.ScriptContinueCode.clear();
  slot.ScriptContinueMsg.clear();
  if (!success) {
    // A failed answer means no script download is requested. SW225 marks no script and SW226 marks
    // already applied.
    run_.UpdateProcessStatus.R203_OK = true;
    if (code == "SW225") {
      slot.ScriptNotExist = true;
    } else if (code == "SW226") {
      slot.ScriptAlready = true;
    }
    slot.ScriptContinue = true;
    slot.ScriptContinueCode = code;
    slot.ScriptContinueMsg = text;
    // The detail shows the update code, not the script id.
    ShowSkipped(code, text, "(" + run_.UpdateDefaultInfo().UPDATE_CODE + ")");
  }
  protocol::TScriptListInfo& list = run_.ScriptListInfo[run_.config.CurProgramCode];
  list = {};
  list.SCRIPT_ID = common::Trim(fields.SCRIPT_ID);
  // An unparseable script type becomes 9; the other numbers fall back to -1.
  list.SCRIPT_TYPE = static_cast<std::int32_t>(protocol::AlignedNumber(fields.SCRIPT_TYPE).value_or(9));
  list.SCRIPT_FILE_COUNT = static_cast<std::int32_t>(protocol::AlignedNumber(fields.SCRIPT_COUNT).value_or(-1));
  list.SCRIPT_FILE_SIZE = protocol::AlignedNumber(fields.SCRIPT_SIZE).value_or(-1);
  list.SCRIPT_USED = static_cast<std::int32_t>(protocol::AlignedNumber(fields.SCRIPT_PERM).value_or(-1));
  list.SCRIPT_MAIN_NAME = fields.REMARK_01;
  // The script count comes from `REMARK_02`, separately from the file count.
  list.SCRIPT_COUNT = static_cast<std::int32_t>(protocol::AlignedNumber(fields.REMARK_02).value_or(-1));
}

}  // namespace morvalen::client
