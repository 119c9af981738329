#pragma once
// The update run of the main window (frmClient): the check timer that opens
// the connection, the run timer tmrProcess with UpdateProcess and
// WriteStreamProcess, the response handling ReadStreamProcess with
// ErrorProcess and SplitMessage, the confirmation of StartUpdateMsg, and the
// display operations ProcStepDisplay and LogWriteDisplay. Window changes go
// to the RunPresenter, always on the main thread; calls from the receive
// thread are handed over through the event loop and waited for.
//
// Tollex and Tollink are one code path: each difference is a branch on
// run.IsTollink().
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "client/apply_port.h"
#include "client/client_socket.h"
#include "client/run_phase.h"
#include "client/run_presenter.h"
#include "client/run_request.h"
#include "common/ini_access.h"
#include "common/log_writer.h"
#include "common/server_settings.h"
#include "platform/event_loop.h"
#include "platform/file_system.h"
#include "platform/file_version_reader.h"
#include "platform/tcp_socket.h"
#include "protocol/log_port.h"
#include "protocol/system_values.h"
#include "protocol/update_run.h"

namespace morvalen::client {

// Ends a running managed program before its files are replaced
// (StartUpdateMsg): finds its window by class or title and ends its process.
class RunningPrograms {
 public:
  virtual ~RunningPrograms() = default;
  // True when a window of the program was found and its process ended.
  virtual bool EndProgram(int program_code) = 0;
};

struct ClientPorts {
  platform::EventLoop& loop;
  platform::SocketFactory& sockets;
  platform::FileSystem& files;
  const platform::FileVersionReader& versions;
  common::LogWriter& log;
  common::IniAccess& ini;
  protocol::SystemValues& system;
  RunPresenter& presenter;
  ApplyPort& apply;
  FileUploader& uploader;
  RunningPrograms& programs;
};

class UpdateClient final : public SocketWindow {
 public:
  // The run's configuration (run.config) is loaded; the main thread is the
  // one that runs ports.loop.
  UpdateClient(protocol::UpdateRun& run, ClientPorts ports, ConnectionOptions options = {});
  ~UpdateClient() override;

  // Resets the run records and the connection record.
  int Program_Initialize();
  // Reads the server settings of the settings file ([UpdateInfo] SI, SP, ST)
  // and hands them to the connection. The settings read; the defaults after
  // an error (logged).
  common::ServerSettings LoadServerSettings();
  // Where the connection goes.
  void UseServer(const common::ServerSettings& server) { socket_->UseServer(server); }
  // Arms tmrCheck with the start delay (Tollex DelayClient, Tollink
  // DelayConnect): when it fires the connection opens and the run starts.
  void Start();
  // Program end: timers off, connection closed, receive thread joined.
  void Program_Finalization();

  void tmrCheckTimer();
  void tmrProcessTimer();
  RunRequest UpdateProcess(bool& TimerRedo);
  // Builds and sends the request; 0 for none, 1 otherwise (0 after an error).
  int WriteStreamProcess(RunRequest request);
  // 1 (the program ended when it was running), 2 (declined), 0 (an
  // error), or kConnectionEndedWhileAsking: nothing was ended.
  int StartUpdateMsg(int Idx);
  static constexpr int kConnectionEndedWhileAsking = 3;
  int ErrorProcess(int ErrIndex);
  static int SplitMessage(std::string_view ResultMsg, std::string_view PosVal, std::string& SplitStr);

  // SocketWindow
  int ProcStepDisplay(int Index, std::string_view ProcStr) override;
  int LogWriteDisplay(std::int64_t SocketHandle, std::string_view LogType, std::string_view FuncName,
                      protocol::LogResult ResultCode, std::string_view LogMsg, bool LogWrite) override;
  int LogFrameDisplay(std::int64_t SocketHandle, std::string_view LogType, std::string_view FuncName,
                      protocol::LogResult ResultCode, const common::FrameMessage& LogMsg) override;
  int ReadStreamProcess(std::string_view ReadStream) override;
  void EnableProcessTimer() override;
  void SetProgress(ProgressBarId bar, std::int64_t max, std::int64_t position) override;
  void SetProgressPosition(ProgressBarId bar, std::int64_t position) override;
  void WithBars(const std::function<void(const Bars&)>& change) override;
  void SetLabel(ProgressLabel label, std::string_view text) override;
  void SetFilePath(std::string_view text) override;

  // The log as the protocol functions write to it: the daily log directly,
  // displayed lines through LogWriteDisplay.
  protocol::LogPort& Log() { return log_port_; }

  TdmClientSocket& dmClientSocket() { return *socket_; }
  platform::Timer& tmrProcess() { return *tmrProcess_; }
  platform::Timer& tmrCheck() { return *tmrCheck_; }

 private:
  void OnMain(const std::function<void()>& change);
  void StepLog(int step, std::string_view type, protocol::LogResult result, std::string_view suffix);
  std::string ProgramDisplayName() const;
  void ConnectFailure();
  void RepairLeftovers();
  void ShowSkipped(std::string_view code, std::string_view text, std::string_view detail);
  int HandleResponse(std::string_view line, bool& enable_timer);
  bool HandleAnswer(const protocol::TResponse_AnsiStr& fields, bool success, const std::string& code,
                    const std::string& text);
  void HandleA102(const protocol::TResponse_AnsiStr& fields, bool success, const std::string& code,
                  const std::string& text);
  void HandleA202(const protocol::TResponse_AnsiStr& fields, bool success, const std::string& code,
                  const std::string& text);
  void HandleA104();
  void SetExecuteDelay(std::string_view key, std::string_view label, std::int64_t& current, std::int64_t wanted);
  protocol::TUpdateResultStatus& CurrentResult();
  std::optional<RunRequest> CheckIdentity();
  RunRequest RequestUpdateInformation();
  RunRequest ProgramStep(bool& TimerRedo);
  std::optional<RunRequest> RequestUpdateProgress(const std::string& name);
  std::optional<RunRequest> FinishPhase(RunPhase phase, bool& result_sent, const std::string& name, bool& TimerRedo);

  class ClientLog final : public protocol::LogPort {
   public:
    explicit ClientLog(UpdateClient& client) : client_(client) {}
    void LogFileWrite(std::int64_t handle, std::string_view log_type, std::string_view func_name,
                      std::string_view log_msg, protocol::LogResult result_code) override;
    void LogWriteDisplay(std::int64_t handle, std::string_view log_type, std::string_view func_name,
                         protocol::LogResult result_code, std::string_view log_msg, bool log_write) override;

   private:
    UpdateClient& client_;
  };

  protocol::UpdateRun& run_;
  ClientPorts ports_;
  ClientLog log_port_{*this};
  std::unique_ptr<platform::Timer> tmrCheck_;
  std::unique_ptr<platform::Timer> tmrProcess_;
  std::unique_ptr<TdmClientSocket> socket_;
  Bars bars_;  // main thread
  // A tick of tmrProcess is running. A modal box of the tick (the question
  // before a program is ended) dispatches timer events; the tick is not
  // entered again meanwhile, the timer's events wait for it.
  bool in_tick_ = false;
};

}  // namespace morvalen::client
