#pragma once
// TdmClientSocket: the one connection of Tollex and Tollink to the update
// server. It connects with a time-out and retries on a timer, raises the
// status events and their log lines, runs the receive thread (one receive
// step after another: response lines, the file blocks after A103 and the
// script blocks after A203), writes request telegrams and resets the
// telegram buffers. Its state is the TClientInfo record of the run.
//
// Threads: connecting, the retry timer, writing and the status events of
// connecting run on the main thread; receive steps run on the receive
// thread, which hands every window change to the main thread and waits for
// it (SocketWindow, through the event loop).
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "client/apply_port.h"
#include "client/run_presenter.h"
#include "client/socket_reader.h"
#include "common/log_writer.h"
#include "platform/event_loop.h"
#include "platform/tcp_socket.h"
#include "protocol/log_port.h"
#include "protocol/memory_stream.h"
#include "protocol/update_run.h"

namespace morvalen::client {

// What the connection asks of the main window (frmClient). The receive
// thread calls ReadStreamProcess, ReadFileProcess and ReadIniProcess directly
// (they hand their own window changes over); the display operations below
// marshal themselves to the main thread and return when they are done.
class SocketWindow {
 public:
  virtual ~SocketWindow() = default;
  virtual int ProcStepDisplay(int Index, std::string_view ProcStr) = 0;
  virtual int LogWriteDisplay(std::int64_t SocketHandle, std::string_view LogType, std::string_view FuncName,
                              protocol::LogResult ResultCode, std::string_view LogMsg, bool LogWrite) = 0;
  virtual int ReadStreamProcess(std::string_view ReadStream) = 0;
  virtual int ReadFileProcess(std::string_view ProcType, const protocol::MemoryStream* ReadStream,
                              std::string_view FilePath, std::int64_t FileSize, std::int64_t FileSizeALL,
                              bool OCXReg) = 0;
  virtual int ReadIniProcess(std::string_view FilePath, std::string_view FieldGroup, std::string_view FieldName,
                             std::string_view FieldValue) = 0;
  // Enables tmrProcess when it is not enabled.
  virtual void EnableProcessTimer() = 0;
  // Progress display: each call is one change on the main thread.
  virtual void SetProgress(ProgressBarId bar, std::int64_t max, std::int64_t position) = 0;
  virtual void SetProgressPosition(ProgressBarId bar, std::int64_t position) = 0;
  // Runs `change` on the main thread with the bars' current maxima and positions.
  struct Bars {
    std::int32_t all_max = 0, all_position = 0, now_max = 0, now_position = 0;
  };
  virtual void WithBars(const std::function<void(const Bars&)>& change) = 0;
  virtual void SetLabel(ProgressLabel label, std::string_view text) = 0;
  virtual void SetFilePath(std::string_view text) = 0;
};

struct ConnectionOptions {
  // Start the receive thread when connected. Off for tests that run the
  // receive steps themselves (ReceiveStep).
  bool receive_thread = true;
  // Inside a file or script block the server must keep sending: a block that
  // stalls this long (counted from the last byte received) is given up and
  // the connection closed, as for a lost connection. 0: ten times the
  // connect time-out.
  std::chrono::milliseconds block_stall_limit{0};
};

class TdmClientSocket {
 public:
  TdmClientSocket(protocol::UpdateRun& run, platform::SocketFactory& sockets, platform::EventLoop& loop,
                  SocketWindow& window, common::LogWriter& log_writer, protocol::LogPort& file_log,
                  FileUploader& uploader,
                  ConnectionOptions options = {});
  ~TdmClientSocket();
  TdmClientSocket(const TdmClientSocket&) = delete;
  TdmClientSocket& operator=(const TdmClientSocket&) = delete;

  // One connection attempt: 1 when connected afterwards, else 0 (and the
  // retry timer armed). Main thread.
  int IdTCPClientConnect();
  // Clears the pending output and the telegram buffers and stops the receive
  // thread (it ends after its current step); 1, or 0 after an error.
  int IdTCPClientInitialize();
  // Writes RequestBuffer as one line (Tollex: after the upload for an R104).
  // Always 0. Main thread.
  int IdTCPClientWriteBuffer();
  int IdTCPClientWriteFile(std::string_view GetFileCode);
  // Resets SEND_FLAG, SEND_CODE, RECV_FLAG, RECV_CODE and both raw telegrams; 1.
  int IdTCPClientBufferClear();
  int IdTCPClientLogWrite(std::int64_t SocketHandle, std::string_view LogType, std::string_view FuncName,
                          protocol::LogResult ResultCode, std::string_view LogMsg, bool LogWrite);
  // The retry timer's event.
  void tmrReConnectTimer();

  // One receive step (IdThreadComponentRun). The receive thread runs it
  // again and again; tests without the thread call it themselves.
  void IdThreadComponentRun();
  // Work events of the exact reads (only while RECV_CODE is A103 or A203).
  void IdTCPClientWorkBegin(std::int64_t AWorkCountMax);
  void IdTCPClientWork(std::int64_t AWorkCount);
  void IdTCPClientWorkEnd();

  // The TCP client's own view: a connection is up. Any thread.
  bool Connected() const { return connected_; }
  // Ends the connection (status events disconnecting / disconnected). Main thread.
  void Disconnect();
  // The server answered "ServerFull": the connection is closed (receive thread).
  void ConnectionRefusedByServer() { ConnectionLost(); }
  // Program end: timers off, connection closed, receive thread joined. Main thread.
  void Shutdown();

  platform::Timer& tmrReConnect() { return *tmrReConnect_; }
  int NowConnectCount() const { return NowConnectCount_; }

 private:
  enum class Status { kResolving, kConnecting, kConnected, kDisconnecting, kDisconnected };
  void IdTCPClientStatus(Status status, std::string_view status_text);
  void StartReceiveThread();
  void StopReceiveThread();
  void JoinReceiveThread();
  void ReceiveThreadMain();
  // The peer or a failed read ended the connection: from the receive thread.
  void ConnectionLost();
  std::chrono::milliseconds BlockStallLimit() const;

  // Receive loop parts.
  void UpdateTransfer(const std::string& line);
  void ScriptTransfer(const std::string& line);
  struct ItemTotals;
  void ReceiveFileItem(int k, std::int64_t announced, std::int64_t total, std::string_view proc_type,
                       const std::string& path, bool ocx_reg, ItemTotals& totals, bool script);
  std::string ReadBlockLine();
  std::int64_t ReadSizeLine();
  void ItemLog(std::string_view label, int k, std::string_view text);
  void ReceiveLog(std::string_view log_type, protocol::LogResult result, std::string_view message);
  std::string StepName() const;
  void ShowAllSize(std::int64_t total, std::int64_t max);

  // Writing.
  bool WriteLine(std::string_view line);
  friend class SocketUploadChannel;

  protocol::UpdateRun& run_;
  platform::SocketFactory& sockets_;
  platform::EventLoop& loop_;
  SocketWindow& window_;
  common::LogWriter& log_writer_;  // for DecodeString
  protocol::LogPort& file_log_;
  FileUploader& uploader_;
  const ConnectionOptions options_;

  std::unique_ptr<platform::Timer> tmrReConnect_;
  int NowConnectCount_ = 0;

  std::unique_ptr<platform::TcpSocket> socket_;
  std::atomic<bool> connected_{false};
  SocketReader reader_;  // receive thread only (main thread while it is stopped)

  std::thread receive_thread_;
  std::atomic<bool> receive_stop_{false};
  std::atomic<bool> receive_running_{false};
};

}  // namespace morvalen::client
