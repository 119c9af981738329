#pragma once
// TdmClientSocket: the one connection of Tollex and Tollink to the update
// server. It connects with a time-out and retries on a timer, raises the
// status events and their log lines, runs the receive thread (one receive
// step after another: response lines, and through BlockReceiver the file
// blocks after A103 and the script blocks after A203), writes request
// telegrams and resets the telegram buffers. Its state is the TClientInfo record of the run.
//
// Threads: connecting, the retry timer, writing and the status events of
// connecting run on the main thread; receive steps run on the receive
// thread, which hands every window change to the main thread and waits for
// it (SocketWindow, through the event loop).
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "client/apply_port.h"
#include "client/run_break.h"
#include "client/socket_reader.h"
#include "client/socket_window.h"
#include "common/log_writer.h"
#include "common/server_settings.h"
#include "platform/event_loop.h"
#include "platform/tcp_socket.h"
#include "protocol/log_port.h"
#include "protocol/update_run.h"

namespace morvalen::client {


// How long the server may keep the run waiting: for the answer to a request
// (from the request written until its answer has been handled) and, inside
// a file or script block, for the next bytes. Each is ten times the connect
// time-out, but never less than kServerWaitFloor: before the size lines of a
// large file come, a server may need many seconds to pack it, whatever the
// connect time-out of a fast LAN. The stall limit also bounds every send:
// request lines and uploads must keep leaving.
inline constexpr std::chrono::milliseconds kServerWaitFloor{30000};
struct ServerWaitLimits {
  std::chrono::milliseconds answer;
  std::chrono::milliseconds block_stall;
};
ServerWaitLimits ServerWaitLimitsFor(std::int64_t connect_timeout_ms);


struct ConnectionOptions {
  // Start the receive thread when connected. Off for tests that run the
  // receive steps themselves (ReceiveStep).
  bool receive_thread = true;
  // Tests only: shorter waits than ServerWaitLimitsFor gives (0: its value).
  std::chrono::milliseconds answer_limit{0};
  std::chrono::milliseconds block_stall_limit{0};
};

class TdmClientSocket {
 public:
  TdmClientSocket(protocol::UpdateRun& run, platform::SocketFactory& sockets, platform::EventLoop& loop,
                  SocketWindow& window, ApplyPort& apply, common::LogWriter& log_writer, protocol::LogPort& file_log,
                  FileUploader& uploader,
                  ConnectionOptions options = {});
  ~TdmClientSocket();
  TdmClientSocket(const TdmClientSocket&) = delete;
  TdmClientSocket& operator=(const TdmClientSocket&) = delete;

  // Where the connection goes: the server settings as loaded. Main thread,
  // before the first attempt.
  void UseServer(const common::ServerSettings& server) { server_ = server; }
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
  // A line of the wire, sent or received, as "Send(150): " or "Recv(206): " +
  // the line, type "L2", result "1", into the window and the file.
  int LogFrame(std::int64_t SocketHandle, std::string_view FuncName, std::string_view direction,
               std::string_view frame);
  // The retry timer's event.
  void tmrReConnectTimer();

  // One receive step: a response line, and the block that follows it. The
  // receive thread runs it again and again; tests without the thread call it
  // themselves.
  void ReceiveStep();

  // The TCP client's own view: a connection is up. Any thread.
  bool Connected() const { return connected_; }
  // Ends the connection (status events disconnecting / disconnected). Main thread.
  void Disconnect();
  // The server answered "ServerFull" (the run already counts as a failed
  // connection): the connection is closed. Receive thread.
  void ConnectionRefusedByServer() { BreakRun(RunBreak::kConnectionLost, "Maximum Connection Limit Exceeded"); }
  // The answer to the last request has been handled and the run moves on:
  // no answer is awaited any more. Any thread.
  void AnswerHandled() { answer_due_ = 0; }
  // Program end: an open connection is ended (its status events logged),
  // timers off, receive thread joined. Main thread.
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
  // The connection ended before the run did: it is closed and, unless the
  // run is over already, the run ends as a failed connection. Any thread;
  // only the first to notice reports it.
  void BreakRun(RunBreak why, const std::string& detail);
  // BreakRun's part on the main thread.
  void ConnectionEnded(RunBreak why, const std::string& detail);
  ServerWaitLimits WaitLimits() const;
  // A request has been written: its answer is due within the answer limit.
  void AwaitAnswer();
  // The next response line; nullopt when the receive thread is to stop.
  // Throws RunBroken when no answer came in time or the line cannot be read.
  std::optional<std::string> ReadResponseLine();

  // A response line has come: handled, and after A103 or A203 its block read.
  void HandleLine(const std::string& line);
  void ReceiveBlock(const std::string& line);

  // Writing. Both give up after the stall limit; false when the bytes did
  // not all leave, with the reason in send_failure_.
  bool WriteLine(std::string_view line);
  bool SendBytes(std::string_view bytes);
  void ReportSent(const std::string& telegram, const std::string& send_code, const std::string& code);
  friend class SocketUploadChannel;

  protocol::UpdateRun& run_;
  platform::SocketFactory& sockets_;
  platform::EventLoop& loop_;
  SocketWindow& window_;
  ApplyPort& apply_;  // for the data blocks
  common::LogWriter& log_writer_;  // for DecodeString
  protocol::LogPort& file_log_;
  FileUploader& uploader_;
  const ConnectionOptions options_;
  common::ServerSettings server_;

  std::unique_ptr<platform::Timer> tmrReConnect_;
  int NowConnectCount_ = 0;

  std::unique_ptr<platform::TcpSocket> socket_;
  std::atomic<bool> connected_{false};
  SocketReader reader_;  // receive thread only (main thread while it is stopped)

  std::thread receive_thread_;
  std::atomic<bool> receive_stop_{false};
  std::atomic<bool> receive_running_{false};
  // When the answer to the last request is due (steady clock, milliseconds);
  // 0 when none is awaited. awaited_ names the request; it is written before
  // answer_due_ and read only while the answer is due.
  std::atomic<std::int64_t> answer_due_{0};
  std::string awaited_;
  // Why the last send failed (main thread); empty while every send succeeded.
  std::string send_failure_;
};

// Milliseconds of the steady clock, for the waits of the connection.
std::int64_t SteadyMilliseconds();

}  // namespace morvalen::client
