/*
 * TdmClientSocket owns one connection to the update server. IdTCPClientConnect opens it, and a
 * failed attempt arms tmrReConnect_, whose ticks retry until ReConnectCount is exceeded.
 * IdTCPClientWriteBuffer sends the request telegram from RequestBuffer on the main thread. A
 * receive thread, or the caller when options turn the thread off, reads answer lines, handing
 * ordinary lines to the window and A103/A203 blocks to a BlockReceiver. connected_, receive_stop_
 * and answer_due_ are shared by both threads. Every read failure becomes a RunBroken, and BreakRun
 * shuts the socket and has the event loop run ConnectionEnded, which records the failure and
 * re-enables the process timer.
 */
#include "client/client_socket.h"

#include <algorithm>
#include <cstdint>
#include <exception>

#include "client/block_receiver.h"
#include "client/run_text.h"
#include "common/exception_text.h"
#include "common/text_rules.h"
#include "protocol/message_functions.h"
#include "protocol/telegram_layout.h"

namespace morvalen::client {
namespace {

// Function names that open each log line, one for each operation of the connection.
constexpr std::string_view kFuncConnect = "dSocket.IdTCPClientConnect";
constexpr std::string_view kFuncStatus = "dSocket.IdTCPClientStatus";
constexpr std::string_view kFuncInitialize = "dSocket.IdTCPClientInitialize";
constexpr std::string_view kFuncWriteBuffer = "dSocket.IdTCPClientWriteBuffer";
constexpr std::string_view kFuncWriteFile = "dSocket.IdTCPClientWriteFile";
constexpr std::string_view kFuncBufferClear = "dSocket.IdTCPClientBufferClear";
constexpr std::string_view kFuncReConnect = "dSocket.tmrReConnectTimer";
constexpr std::string_view kFuncRun = "dSocket.IdThreadComponentRun";
// Handle written with receive-side log lines; connect, status and send lines use 0.
constexpr std::int64_t kReceiveHandle = 1;

// Below the answer limit, a waiting read looks this often whether a request
// has been written meanwhile and whether the thread is to stop.
constexpr std::chrono::milliseconds kResponseWaitSlice{500};

// Copies the field with its padding. Callers trim it where needed, but MSG_TYPE is compared
// untrimmed as SEND_CODE.
std::string Field(const protocol::TRequest_Buffer& buffer, std::string_view name) {
  const protocol::FieldLayout& field = protocol::RequestField(name);
  return std::string(buffer.data() + field.offset, field.width);
}

// An IPv4 address in dotted-decimal form, or an IPv6 address: nothing to
// resolve, so no resolving status.
bool IsNumericAddress(std::string_view host) {
  // Any colon counts as an IPv6 address with no further check, which only decides whether a
  // resolving status is logged.
  if (host.find(':') != std::string_view::npos) return true;
  int parts = 0;
  std::size_t at = 0;
  while (at <= host.size()) {
    const std::size_t dot = std::min(host.find('.', at), host.size());
    const std::string_view part = host.substr(at, dot - at);
    const std::optional<std::int64_t> value = common::ParseInteger(part);
    if (part.empty() || part.size() > 3 || !value || *value < 0 || *value > 255 || part[0] == '+' || part[0] == '-')
      return false;
    ++parts;
    at = dot + 1;
  }
  return parts == 4;
}

}  // namespace

// A monotonic clock, so answer deadlines do not move when the wall clock is changed.
std::int64_t SteadyMilliseconds() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

ServerWaitLimits ServerWaitLimitsFor(std::int64_t connect_timeout_ms) {
  // The timeout is clamped to 0..INT32_MAX before it is multiplied, so the product fits in 64
  // bits. Example: 3000 ms gives 30000 ms, unless kServerWaitFloor is higher, and a negative
  // timeout gives the floor. The answer limit and the block stall limit start equal.
  const std::chrono::milliseconds ten_times{10 * std::clamp<std::int64_t>(connect_timeout_ms, 0, INT32_MAX)};
  const std::chrono::milliseconds limit = std::max(kServerWaitFloor, ten_times);
  return {limit, limit};
}

// The connection as the upload writes to it.
class SocketUploadChannel final : public UploadChannel {
 public:
  explicit SocketUploadChannel(TdmClientSocket& socket) : socket_(socket) {}
  // The upload keeps no output of its own on this connection, so there is nothing to clear.
  void ClearOutput() override {}
  bool WriteLine(std::string_view line) override { return socket_.WriteLine(line); }
  bool WriteRaw(std::string_view bytes) override { return socket_.SendBytes(bytes); }
  // The text SendBytes left behind, which IdTCPClientWriteBuffer also checks after the upload.
  std::string FailureText() const override { return socket_.send_failure_; }
  void LogSent(std::string_view text) override {
    socket_.IdTCPClientLogWrite(0, "L2", kFuncWriteFile, protocol::kLogOk,
                                "Send(" + ThreeDigits(static_cast<std::int64_t>(text.size())) + "): " + std::string(text),
                                true);
  }
  void LogSentFrame(std::string_view frame) override { socket_.LogFrame(0, kFuncWriteFile, "Send", frame); }

 private:
  TdmClientSocket& socket_;
};

int AnnouncementOnlyUploader::IdTCPClientWriteFile(std::string_view GetFileCode, std::string_view, std::string_view,
                                                   UploadChannel& channel) {
  channel.ClearOutput();
  // STX, "F104", the selector, then ETX. WriteLine adds CR LF, and the line is logged only once
  // the write succeeded.
  std::string line = std::string(1, protocol::kSTX) + "F104" + std::string(GetFileCode) + protocol::kETX;
  if (!channel.WriteLine(line)) return 0;
  channel.LogSentFrame(line);
  return 1;
}

TdmClientSocket::TdmClientSocket(protocol::UpdateRun& run, platform::SocketFactory& sockets, platform::EventLoop& loop,
                                 SocketWindow& window, ApplyPort& apply, common::LogWriter& log_writer,
                                 protocol::LogPort& file_log, FileUploader& uploader, ConnectionOptions options)
    : run_(run), sockets_(sockets), loop_(loop), window_(window), apply_(apply), log_writer_(log_writer),
      file_log_(file_log),
      uploader_(uploader), options_(options) {
  // The 2000 ms interval holds only until the first connect, which sets it to the connect timeout
  // plus 500 ms.
  tmrReConnect_ = loop_.CreateTimer([this] { tmrReConnectTimer(); });
  tmrReConnect_->SetInterval(std::chrono::milliseconds(2000));
}

TdmClientSocket::~TdmClientSocket() { Shutdown(); }

void TdmClientSocket::Shutdown() {
  // The timer is stopped first so that no tick reconnects during shutdown. The socket is shut down
  // to end a blocked read, the thread is joined, and only then is the socket closed, so the thread
  // never reads a closed socket.
  if (tmrReConnect_) tmrReConnect_->SetEnabled(false);
  Disconnect();
  receive_stop_ = true;
  if (socket_) socket_->Shutdown();
  JoinReceiveThread();
  if (socket_) socket_->Close();
}

ServerWaitLimits TdmClientSocket::WaitLimits() const {
  ServerWaitLimits limits = ServerWaitLimitsFor(server_.ConnectTimeOut);
  // Options replace a limit only when positive; 0 keeps the value derived from ConnectTimeOut.
  if (options_.answer_limit.count() > 0) limits.answer = options_.answer_limit;
  if (options_.block_stall_limit.count() > 0) limits.block_stall = options_.block_stall_limit;
  return limits;
}

void TdmClientSocket::AwaitAnswer() {
  // awaited_ names the request in the no-answer message, and answer_due_ is the steady-clock
  // deadline ReadResponseLine checks.
  awaited_ = "Request " + run_.UpdateProcessStatus.SEND_CODE;
  answer_due_ = SteadyMilliseconds() + WaitLimits().answer.count();
}

int TdmClientSocket::IdTCPClientLogWrite(std::int64_t SocketHandle, std::string_view LogType, std::string_view FuncName,
                                         protocol::LogResult ResultCode, std::string_view LogMsg, bool LogWrite) {
  return DisplayLog(window_, file_log_, SocketHandle, LogType, FuncName, ResultCode, LogMsg, LogWrite);
}

int TdmClientSocket::LogFrame(std::int64_t SocketHandle, std::string_view FuncName, std::string_view direction,
                              std::string_view frame) {
  // Example: "Send(012): " for a 12-byte frame. A display failure goes to the log file alone, and
  // 0 is returned.
  const std::string prefix =
      std::string(direction) + "(" + ThreeDigits(static_cast<std::int64_t>(frame.size())) + "): ";
  try {
    window_.LogFrameDisplay(SocketHandle, "L2", FuncName, protocol::kLogOk, {prefix, frame});
    return 1;
  } catch (const std::exception& e) {
    file_log_.LogFileWrite(SocketHandle, "E1", "dSocket.IdTCPClientLogWrite", common::ExceptionText(e),
                           protocol::kLogFail);
    return 0;
  }
}

int TdmClientSocket::IdTCPClientConnect() {
  protocol::TClientInfo& info = run_.ClientInfo;
  int result = 0;
  try {
    // ReConnectCount is 0 only before the first attempt, so the first connecting message appears
    // once. It is then set to 20 (Tollink) or 5, the limit tmrReConnectTimer compares
    // NowConnectCount_ against.
    if (info.ReConnectCount == 0) window_.ProcStepDisplay(1, Ansi("업데이트 서버 연결 중..."));
    if (connected_) Disconnect();
    info.ReConnectCount = run_.IsTollink() ? 20 : 5;
    info.Connected = false;
    tmrReConnect_->SetInterval(std::chrono::milliseconds(std::max<std::int64_t>(server_.ConnectTimeOut, 0) + 500));
    // Must come before socket_ is replaced, because that thread reads through reader_ and socket_.
    JoinReceiveThread();  // the thread of an earlier connection, ended with it
    socket_ = sockets_.CreateSocket();
    // The reader stays detached unless this connect succeeds, so no read can reach a socket that
    // never connected.
    reader_.Attach(nullptr);
    const std::string& addr = server_.Addr;
    if (!IsNumericAddress(addr)) IdTCPClientStatus(Status::kResolving, "Resolving hostname " + addr + ".");
    IdTCPClientStatus(Status::kConnecting, "Connecting to " + addr + ".");
    // On success, the kConnected status clears the exchange and starts the receive thread before
    // result is set.
    if (socket_->Connect(addr, server_.Port, platform::ConnectWait(server_.ConnectTimeOut))) {
      reader_.Attach(socket_.get());
      connected_ = true;
      IdTCPClientStatus(Status::kConnected, "Connected.");
      window_.ProcStepDisplay(1, Ansi("업데이트 서버 연결 성공"));
      run_.ConnectedReConnectCount = info.ReConnectCount;
      run_.ConnectedNowConnectCount = NowConnectCount_;
      result = 1;
    } else {
      platform::SocketError error = socket_->LastConnectError();
      IdTCPClientLogWrite(0, "E1", kFuncConnect, protocol::kLogFail,
                          "Exception Error - " + error.class_name + ", " + error.message, true);
      info.ConnectFailName = error.class_name;
      info.ConnectFailMsg = protocol::OneLineMessage(error.message);
    }
  } catch (const std::exception& e) {
    IdTCPClientLogWrite(0, "E1", kFuncConnect, protocol::kLogFail, common::ExceptionText(e), true);
    info.ConnectFailName = common::ExceptionClassName(e);
    info.ConnectFailMsg = protocol::OneLineMessage(e.what());
  }
  // Any failure, thrown or returned, arms the retry timer.
  if (!connected_) tmrReConnect_->SetEnabled(true);
  return result;
}

void TdmClientSocket::tmrReConnectTimer() {
  try {
    // Stopped first so that only one attempt runs at a time; a failed attempt re-arms it inside
    // IdTCPClientConnect.
    tmrReConnect_->SetEnabled(false);
    ++NowConnectCount_;
    protocol::TClientInfo& info = run_.ClientInfo;
    const std::string limit = std::to_string(info.ReConnectCount);
    // NowConnectCount_ is never reset here, so with a limit of 5, ticks 1 to 5 retry and tick 6
    // ends the attempts with ConnectFail set and the timer left off.
    if (NowConnectCount_ > info.ReConnectCount) {
      window_.ProcStepDisplay(1, Ansi("업데이트 서버 연결 실패  ") + limit + " / " + limit);
      info.ConnectFail = true;
      IdTCPClientLogWrite(0, "E5", kFuncReConnect, protocol::kLogFail, "Socket Connect Fail!!", true);
      return;
    }
    window_.ProcStepDisplay(1, Ansi("업데이트 서버 연결 중...  ") + std::to_string(NowConnectCount_) + " / " + limit);
    if (!connected_) IdTCPClientConnect();
  } catch (const std::exception& e) {
    IdTCPClientLogWrite(0, "E1", kFuncReConnect, protocol::kLogFail, common::ExceptionText(e), true);
  }
}

void TdmClientSocket::IdTCPClientStatus(Status status, std::string_view status_text) {
  try {
    protocol::TClientInfo& info = run_.ClientInfo;
    switch (status) {
      case Status::kResolving:
        IdTCPClientLogWrite(0, "L5", kFuncStatus, protocol::kLogOk,
                            "Socket Status: hsResolving, Status Text: " + std::string(status_text), true);
        break;
      case Status::kConnecting:
        IdTCPClientLogWrite(0, "L1", kFuncStatus, protocol::kLogOk,
                            "Socket Connecting...(" + std::to_string(NowConnectCount_) + ")", true);
        break;
      case Status::kConnected:
        IdTCPClientLogWrite(0, "L1", kFuncStatus, protocol::kLogOk, "Socket Connected!!", true);
        // IdTCPClientInitialize raises receive_stop_ and StartReceiveThread lowers it again, so
        // this order leaves the new thread free to read.
        IdTCPClientInitialize();
        info.Connected = true;
        info.ConnectFail = false;
        info.ConnectFailName.clear();
        info.ConnectFailMsg.clear();
        StartReceiveThread();
        IdTCPClientLogWrite(0, "L1", kFuncStatus, protocol::kLogOk,
                            "Update Process[01] - Update Server Connected(OK)", true);
        break;
      case Status::kDisconnecting:
        IdTCPClientLogWrite(0, "L1", kFuncStatus, protocol::kLogOk, "Socket Disconnecting...", true);
        break;
      case Status::kDisconnected:
        IdTCPClientLogWrite(0, "L1", kFuncStatus, protocol::kLogOk, "Socket Disconnected!!", true);
        info.Connected = false;
        // Raises receive_stop_, so a running receive loop ends after its current step.
        IdTCPClientInitialize();
        break;
    }
  } catch (const std::exception& e) {
    IdTCPClientLogWrite(0, "E1", kFuncStatus, protocol::kLogFail, common::ExceptionText(e), true);
  }
}

int TdmClientSocket::IdTCPClientInitialize() {
  try {
    IdTCPClientBufferClear();
    StopReceiveThread();
    IdTCPClientLogWrite(0, "L5", kFuncInitialize, protocol::kLogOk, "Socket Clear!!", true);
    return 1;
  } catch (const std::exception& e) {
    IdTCPClientLogWrite(0, "E1", kFuncInitialize, protocol::kLogFail, common::ExceptionText(e), true);
    return 0;
  }
}

int TdmClientSocket::IdTCPClientBufferClear() {
  try {
    // Clears what the last request and answer left in the run, between blocks and around connects.
    protocol::ResetTelegramExchange(run_);
    return 1;
  } catch (const std::exception& e) {
    IdTCPClientLogWrite(0, "E1", kFuncBufferClear, protocol::kLogFail, common::ExceptionText(e), true);
    return 0;
  }
}

bool TdmClientSocket::WriteLine(std::string_view line) {
  std::string bytes(line);
  // Every telegram line ends in CR LF on the wire.
  bytes += "\r\n";
  return SendBytes(bytes);
}

bool TdmClientSocket::SendBytes(std::string_view bytes) {
  // A send is bounded by the block stall limit. A missing socket counts as a failed send, and each
  // failure leaves its text in send_failure_ for the upload and the request that follows it.
  const std::chrono::milliseconds limit = WaitLimits().block_stall;
  const platform::SendStatus sent =
      socket_ != nullptr ? socket_->Send(bytes, limit) : platform::SendStatus::kFailed;
  switch (sent) {
    case platform::SendStatus::kSent: return true;
    case platform::SendStatus::kStalled: send_failure_ = "No Bytes Sent For " + Milliseconds(limit); break;
    case platform::SendStatus::kFailed:
      send_failure_ = std::string(platform::kSocketErrorClass) + ", Socket Error # 10054 Connection reset by peer.";
      break;
  }
  return false;
}

int TdmClientSocket::IdTCPClientWriteFile(std::string_view GetFileCode) {
  SocketUploadChannel channel(*this);
  const protocol::TRequest_Buffer& request = run_.RequestBuffer;
  // UPDATE_CODE and DEVICE_CODE are trimmed out of the request telegram being sent.
  return uploader_.IdTCPClientWriteFile(GetFileCode, common::Trim(Field(request, "UPDATE_CODE")),
                                        common::Trim(Field(request, "DEVICE_CODE")), channel);
}

// What the receive thread reads when the answer comes (SEND_CODE, SEND_FLAG,
// the answer's deadline) is set before the bytes leave; what reports the
// request (its log lines, the end-of-communication error) follows the write
// once it succeeded. The receive thread waits for the main thread before it
// handles the answer, so those lines come first in the log.
int TdmClientSocket::IdTCPClientWriteBuffer() {
  // The whole fixed-size request buffer goes out as one line.
  const std::string telegram(run_.RequestBuffer.begin(), run_.RequestBuffer.end());
  try {
    if (!connected_) {
      IdTCPClientLogWrite(0, "L1", kFuncWriteBuffer, protocol::kLogOk, "Unable to send data(Not Connected)", true);
      return 0;
    }
    protocol::TUpdateProcessStatus& status = run_.UpdateProcessStatus;
    const std::string send_code = Field(run_.RequestBuffer, "MSG_TYPE");
    const std::string code = common::Trim(Field(run_.RequestBuffer, "RESULT_CODE"));
    status.SEND_CODE = send_code;
    send_failure_.clear();
    // Only Tollex uploads before an R104, and a selector of "0000" sends no upload at all.
    if (!run_.IsTollink() && send_code == "R104") {
      const std::string selector = common::Trim(Field(run_.RequestBuffer, "SCRIPT_ID"));
      if (selector != "0000") IdTCPClientWriteFile(selector);
    }
    // After an upload cut short the server cannot find the request line:
    // the run ends there.
    if (send_failure_.empty()) {
      status.SEND_FLAG = true;
      AwaitAnswer();
      if (WriteLine(telegram)) {
        ReportSent(telegram, send_code, code);
        return 0;
      }
      IdTCPClientLogWrite(0, "E1", kFuncWriteBuffer, protocol::kLogFail,
                          "Exception Error - " + send_failure_ + ", " + telegram, true);
    }
    // Clearing the deadline keeps ReadResponseLine from also reporting a missing answer; BreakRun
    // then ends the run with the send failure's text.
    status.SEND_FLAG = false;
    answer_due_ = 0;
    BreakRun(RunBreak::kConnectionLost, send_failure_);
  } catch (const std::exception& e) {
    run_.UpdateProcessStatus.SEND_FLAG = false;
    IdTCPClientLogWrite(0, "E1", kFuncWriteBuffer, protocol::kLogFail, common::ExceptionText(e) + ", " + telegram,
                        true);
  }
  return 0;
}

// The request left: its log lines, and the end-of-communication error it
// carries. Inside IdTCPClientWriteBuffer's exception handling.
void TdmClientSocket::ReportSent(const std::string& telegram, const std::string& send_code, const std::string& code) {
  std::string text;
  // success and text come from the result code in the request. Only an R301 that carries a failure
  // marks the slot with an update error; every other request clears it.
  const bool success = protocol::CreateResultMsg(file_log_, 0, code, text);
  LogFrame(0, kFuncWriteBuffer, "Send", telegram);
  IdTCPClientLogWrite(0, "L3", kFuncWriteBuffer, protocol::kLogOk, "Result Code = " + code + ", " + text, true);
  if (!protocol::IsProgramSlot(run_.config.CurProgramCode)) return;
  protocol::TUpdateResultStatus& slot = run_.UpdateResultStatus[run_.config.CurProgramCode];
  if (send_code == "R301" && !success) {
    window_.ProcStepDisplay(13, text);
    slot.UpdateError = true;
    slot.UpdateErrorCode = code;
    slot.UpdateErrorMsg = text;
  } else {
    slot.UpdateError = false;
    slot.UpdateErrorCode.clear();
    slot.UpdateErrorMsg.clear();
  }
}

void TdmClientSocket::Disconnect() {
  // The exchange makes the disconnect statuses run once, even when Shutdown follows an earlier
  // disconnect or a broken run.
  if (!connected_.exchange(false)) return;
  IdTCPClientStatus(Status::kDisconnecting, "Disconnecting.");
  if (socket_) socket_->Shutdown();
  IdTCPClientStatus(Status::kDisconnected, "Not Connected.");
}

void TdmClientSocket::BreakRun(RunBreak why, const std::string& detail) {
  // Only the first break reports. The socket is shut down here, on the caller's thread, and the
  // failure is recorded on the event loop's thread through Invoke.
  if (!connected_.exchange(false)) return;
  if (socket_) socket_->Shutdown();
  loop_.Invoke([&] { ConnectionEnded(why, detail); });
}

void TdmClientSocket::ConnectionEnded(RunBreak why, const std::string& detail) {
  answer_due_ = 0;
  protocol::TClientInfo& info = run_.ClientInfo;
  // After the server's final confirmation the connection may end as it
  // likes; after a full server's refusal the run has already failed.
  if (run_.UpdateProcessStatus.UPDATE_CLOSE) {
    IdTCPClientStatus(Status::kDisconnecting, "Disconnecting.");
    IdTCPClientStatus(Status::kDisconnected, "Not Connected.");
    return;
  }
  // Only the first failure of a run is recorded. If ConnectFail is already set, its name and
  // message stay, and the process timer is not enabled again.
  const bool fails_now = !info.ConnectFail;
  if (fails_now) {
    window_.ProcStepDisplay(99, Ansi("업데이트 진행 불가  ") + Quoted(Ansi(RunBreakText(why))));
    IdTCPClientLogWrite(0, "E1", kFuncStatus, protocol::kLogFail, std::string(RunBreakName(why)) + " - " + detail,
                        true);
    info.ConnectFailName = std::string(RunBreakName(why));
    info.ConnectFailMsg = protocol::OneLineMessage(detail);
    info.ConnectFail = true;
  }
  IdTCPClientStatus(Status::kDisconnected, "Not Connected.");
  // The next tick ends the run as a failed connection.
  if (fails_now) window_.EnableProcessTimer();
}

// ---- receiving ---------------------------------------------------------------

std::optional<std::string> TdmClientSocket::ReadResponseLine() {
  for (;;) {
    if (receive_stop_ || !connected_) return std::nullopt;
    std::chrono::milliseconds wait = kResponseWaitSlice;
    // An answer_due_ of 0 means no answer is awaited, and the read waits on in 500 ms slices.
    // Example: with 1200 ms left the read waits 500 ms, with 300 left it waits 300 ms, and at 0 or
    // less the run breaks as kNoAnswer.
    if (const std::int64_t due = answer_due_; due != 0) {
      const std::int64_t left = due - SteadyMilliseconds();
      if (left <= 0) throw RunBroken(RunBreak::kNoAnswer, awaited_ + ", Waited " + Milliseconds(WaitLimits().answer));
      wait = std::min(wait, std::chrono::milliseconds(left));
    }
    try {
      return reader_.ReadLn(wait);
    } catch (const ReadTimedOut&) {
      // A time-out only ends one slice, so stop requests and the deadline are checked again at
      // least every 500 ms.
      continue;
    } catch (const ConnectionClosed& e) {
      // A close caused by a stop request ends the read quietly instead of breaking the run.
      if (receive_stop_) return std::nullopt;
      throw RunBroken(RunBreak::kConnectionLost, e.what());
    } catch (const LineTooLong&) {
      throw RunBroken(RunBreak::kBrokenBlock, "A Line Longer Than " + Bytes(kMaxLineBytes));
    }
  }
}

// Every way a step can fail ends the run: a block left half read cannot be
// told apart from the answers that follow it, and a server that closes,
// stalls or does not answer will not go on either.
void TdmClientSocket::ReceiveStep() {
  if (!connected_) return;
  std::string line;
  try {
    std::optional<std::string> read = ReadResponseLine();
    if (!read) return;
    line = std::move(*read);
  } catch (const RunBroken& broken) {
    BreakRun(broken.why(), broken.what());
    return;
  }
  protocol::TUpdateProcessStatus& status = run_.UpdateProcessStatus;
  status.RECV_FLAG = true;
  // Characters 1 to 4 after the leading STX, for example "A103". A line of one character or none
  // gives an empty code. It is set before HandleLine, which selects on it.
  status.RECV_CODE = line.size() > 1 ? line.substr(1, 4) : std::string();
  try {
    HandleLine(line);
  } catch (const RunBroken& broken) {
    BreakRun(broken.why(), broken.what());
  } catch (const std::exception& e) {
    // Other exceptions are logged with the echoed line only while still connected, then end the
    // run as a broken block.
    if (connected_)
      IdTCPClientLogWrite(kReceiveHandle, "E1", kFuncRun, protocol::kLogFail,
                          common::ExceptionText(e) + ", " + common::EchoedServerText(line), true);
    BreakRun(RunBreak::kBrokenBlock, common::ExceptionText(e, ""));
  }
}

void TdmClientSocket::HandleLine(const std::string& line) {
  LogFrame(kReceiveHandle, kFuncRun, "Recv", line);
  const std::string& code = run_.UpdateProcessStatus.RECV_CODE;
  // Lines other than the two block answers go to the window's ReadStreamProcess and need nothing
  // more read.
  if (code != "A103" && code != "A203") {
    window_.ReadStreamProcess(line);
    return;
  }
  ReceiveBlock(line);
  // After a block has been read in full, the exchange is cleared and the process timer enabled, so
  // the main thread takes the next step.
  IdTCPClientBufferClear();
  window_.EnableProcessTimer();
}

void TdmClientSocket::ReceiveBlock(const std::string& line) {
  // Built per block with the current stall limit; CheckNothingFollows runs only after the block
  // was read without a break.
  BlockReceiver block(run_, reader_, window_, apply_, log_writer_, file_log_, WaitLimits().block_stall);
  if (run_.UpdateProcessStatus.RECV_CODE == "A103") {
    block.UpdateBlock(line);
  } else {
    block.ScriptBlock(line);
  }
  block.CheckNothingFollows();
}

// Without a thread of its own (receive_thread off) the caller runs the
// receive steps, which read only while receive_stop_ is down.
void TdmClientSocket::StartReceiveThread() {
  // Any earlier thread is joined first. receive_stop_ is lowered even when there is no thread,
  // because a caller-run ReceiveStep reads only while it is down.
  JoinReceiveThread();
  receive_stop_ = false;
  if (!options_.receive_thread) return;
  receive_running_ = true;
  receive_thread_ = std::thread([this] { ReceiveThreadMain(); });
}

void TdmClientSocket::StopReceiveThread() { receive_stop_ = true; }

void TdmClientSocket::JoinReceiveThread() {
  if (!receive_thread_.joinable()) return;
  // Joining from the receive thread itself would wait on its own end, so that call returns without
  // joining.
  if (receive_thread_.get_id() == std::this_thread::get_id()) return;
  // While it waits for receive_running_ to drop, the loop keeps serving calls posted with Invoke,
  // such as BreakRun's, so the receive thread can finish its last step.
  loop_.WaitServingInvokes([this] { return !receive_running_.load(); });
  receive_thread_.join();
}

// Loops over steps until stopped or disconnected; a failing step ends the connection through
// BreakRun, and connected_ then drops.
void TdmClientSocket::ReceiveThreadMain() {
  try {
    while (!receive_stop_ && connected_) ReceiveStep();
  } catch (...) {
    // A step reports its own failures; nothing may leave the thread.
  }
  // Cleared last, after the loop, as the condition JoinReceiveThread waits for before it joins.
  receive_running_ = false;
}

}  // namespace morvalen::client
