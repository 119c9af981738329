#include "client/client_socket.h"

#include <exception>

#include "client/run_text.h"
#include "common/exception_text.h"
#include "protocol/message_functions.h"
#include "protocol/telegram_layout.h"

namespace morvalen::client {
namespace {

constexpr std::string_view kFuncConnect = "dSocket.IdTCPClientConnect";
constexpr std::string_view kFuncStatus = "dSocket.IdTCPClientStatus";
constexpr std::string_view kFuncInitialize = "dSocket.IdTCPClientInitialize";
constexpr std::string_view kFuncWriteBuffer = "dSocket.IdTCPClientWriteBuffer";
constexpr std::string_view kFuncWriteFile = "dSocket.IdTCPClientWriteFile";
constexpr std::string_view kFuncBufferClear = "dSocket.IdTCPClientBufferClear";
constexpr std::string_view kFuncReConnect = "dSocket.tmrReConnectTimer";

std::string Field(const protocol::TRequest_Buffer& buffer, std::string_view name) {
  const protocol::FieldLayout& field = protocol::RequestField(name);
  return std::string(buffer.data() + field.offset, field.width);
}

}  // namespace

// The connection as the upload writes to it.
class SocketUploadChannel final : public UploadChannel {
 public:
  explicit SocketUploadChannel(TdmClientSocket& socket) : socket_(socket) {}
  void ClearOutput() override {}
  bool WriteLine(std::string_view line) override { return socket_.WriteLine(line); }
  bool WriteRaw(std::string_view bytes) override {
    return socket_.socket_ != nullptr && socket_.socket_->Send(bytes);
  }
  void LogSent(std::string_view text) override {
    socket_.IdTCPClientLogWrite(0, "L2", kFuncWriteFile, protocol::kLogOk,
                                "Send(" + ThreeDigits(static_cast<std::int64_t>(text.size())) + "): " + std::string(text),
                                true);
  }

 private:
  TdmClientSocket& socket_;
};

int AnnouncementOnlyUploader::IdTCPClientWriteFile(std::string_view GetFileCode, std::string_view, std::string_view,
                                                   UploadChannel& channel) {
  channel.ClearOutput();
  std::string line = std::string(1, protocol::kSTX) + "F104" + std::string(GetFileCode) + protocol::kETX;
  if (!channel.WriteLine(line)) return 0;
  channel.LogSent(line);
  return 1;
}

TdmClientSocket::TdmClientSocket(protocol::UpdateRun& run, platform::SocketFactory& sockets, platform::EventLoop& loop,
                                 SocketWindow& window, common::LogWriter& log_writer, protocol::LogPort& file_log,
                                 FileUploader& uploader, ConnectionOptions options)
    : run_(run), sockets_(sockets), loop_(loop), window_(window), log_writer_(log_writer), file_log_(file_log),
      uploader_(uploader), options_(options) {
  tmrReConnect_ = loop_.CreateTimer([this] { tmrReConnectTimer(); });
  tmrReConnect_->SetInterval(std::chrono::milliseconds(2000));
}

TdmClientSocket::~TdmClientSocket() { Shutdown(); }

void TdmClientSocket::Shutdown() {
  if (tmrReConnect_) tmrReConnect_->SetEnabled(false);
  receive_stop_ = true;
  if (socket_) socket_->Shutdown();
  connected_ = false;
  JoinReceiveThread();
  if (socket_) socket_->Close();
}

std::chrono::milliseconds TdmClientSocket::BlockStallLimit() const {
  if (options_.block_stall_limit.count() > 0) return options_.block_stall_limit;
  return std::chrono::milliseconds(10LL * std::max(run_.ClientInfo.ConnectTimeOut, 100));
}

int TdmClientSocket::IdTCPClientLogWrite(std::int64_t SocketHandle, std::string_view LogType, std::string_view FuncName,
                                         protocol::LogResult ResultCode, std::string_view LogMsg, bool LogWrite) {
  try {
    window_.LogWriteDisplay(SocketHandle, LogType, FuncName, ResultCode, LogMsg, LogWrite);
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
    if (info.ReConnectCount == 0) window_.ProcStepDisplay(1, Ansi("업데이트 서버 연결 중..."));
    if (connected_) Disconnect();
    info.ReConnectCount = run_.IsTollink() ? 20 : 5;
    info.Connected = false;
    tmrReConnect_->SetInterval(std::chrono::milliseconds(info.ConnectTimeOut + 500));
    JoinReceiveThread();  // the thread of an earlier connection, ended with it
    socket_ = sockets_.CreateSocket();
    reader_.Attach(nullptr);
    IdTCPClientStatus(Status::kResolving, "Resolving hostname " + info.Addr + ".");
    IdTCPClientStatus(Status::kConnecting, "Connecting to " + info.Addr + ".");
    if (socket_->Connect(info.Addr, info.Port, std::chrono::milliseconds(info.ConnectTimeOut))) {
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
  if (!connected_) tmrReConnect_->SetEnabled(true);
  return result;
}

void TdmClientSocket::tmrReConnectTimer() {
  try {
    tmrReConnect_->SetEnabled(false);
    ++NowConnectCount_;
    protocol::TClientInfo& info = run_.ClientInfo;
    const std::string limit = std::to_string(info.ReConnectCount);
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
    protocol::ResetTelegramExchange(run_);
    return 1;
  } catch (const std::exception& e) {
    IdTCPClientLogWrite(0, "E1", kFuncBufferClear, protocol::kLogFail, common::ExceptionText(e), true);
    return 0;
  }
}

bool TdmClientSocket::WriteLine(std::string_view line) {
  if (socket_ == nullptr) return false;
  std::string bytes(line);
  bytes += "\r\n";
  return socket_->Send(bytes);
}

int TdmClientSocket::IdTCPClientWriteFile(std::string_view GetFileCode) {
  SocketUploadChannel channel(*this);
  const protocol::TRequest_Buffer& request = run_.RequestBuffer;
  return uploader_.IdTCPClientWriteFile(GetFileCode, common::Trim(Field(request, "UPDATE_CODE")),
                                        common::Trim(Field(request, "DEVICE_CODE")), channel);
}

// Everything the sender records and logs happens before the bytes leave:
// the answer can arrive at once, and the receive thread then reads and
// resets what this wrote.
int TdmClientSocket::IdTCPClientWriteBuffer() {
  const std::string telegram(run_.RequestBuffer.begin(), run_.RequestBuffer.end());
  try {
    if (!connected_) {
      IdTCPClientLogWrite(0, "L1", kFuncWriteBuffer, protocol::kLogOk, "Unable to send data(Not Connected)", true);
      return 0;
    }
    protocol::TUpdateProcessStatus& status = run_.UpdateProcessStatus;
    status.SEND_CODE = Field(run_.RequestBuffer, "MSG_TYPE");
    const std::string code = common::Trim(Field(run_.RequestBuffer, "RESULT_CODE"));
    std::string text;
    const bool success = protocol::CreateResultMsg(file_log_, 0, code, text);
    if (!run_.IsTollink() && status.SEND_CODE == "R104") {
      const std::string selector = common::Trim(Field(run_.RequestBuffer, "SCRIPT_ID"));
      if (selector != "0000") IdTCPClientWriteFile(selector);
    }
    status.SEND_FLAG = true;
    IdTCPClientLogWrite(0, "L2", kFuncWriteBuffer, protocol::kLogOk,
                        "Send(" + ThreeDigits(static_cast<std::int64_t>(telegram.size())) + "): " + telegram, true);
    IdTCPClientLogWrite(0, "L3", kFuncWriteBuffer, protocol::kLogOk, "Result Code = " + code + ", " + text, true);
    if (protocol::IsProgramSlot(run_.config.CurProgramCode)) {
      protocol::TUpdateResultStatus& slot = run_.UpdateResultStatus[run_.config.CurProgramCode];
      if (status.SEND_CODE == "R301" && !success) {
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
    if (!WriteLine(telegram)) {
      status.SEND_FLAG = false;
      IdTCPClientLogWrite(0, "E1", kFuncWriteBuffer, protocol::kLogFail,
                          "Exception Error - " + std::string(platform::kSocketErrorClass) +
                              ", Socket Error # 10054 Connection reset by peer., " + telegram,
                          true);
    }
  } catch (const std::exception& e) {
    run_.UpdateProcessStatus.SEND_FLAG = false;
    IdTCPClientLogWrite(0, "E1", kFuncWriteBuffer, protocol::kLogFail, common::ExceptionText(e) + ", " + telegram,
                        true);
  }
  return 0;
}

void TdmClientSocket::Disconnect() {
  if (!connected_) return;
  IdTCPClientStatus(Status::kDisconnecting, "Disconnecting.");
  connected_ = false;
  if (socket_) socket_->Shutdown();
  IdTCPClientStatus(Status::kDisconnected, "Not Connected.");
}

void TdmClientSocket::ConnectionLost() {
  // Only the first to notice reports it.
  if (!connected_.exchange(false)) return;
  if (socket_) socket_->Shutdown();
  IdTCPClientStatus(Status::kDisconnected, "Not Connected.");
}

void TdmClientSocket::StartReceiveThread() {
  if (!options_.receive_thread) return;
  JoinReceiveThread();
  receive_stop_ = false;
  receive_running_ = true;
  receive_thread_ = std::thread([this] { ReceiveThreadMain(); });
}

void TdmClientSocket::StopReceiveThread() { receive_stop_ = true; }

void TdmClientSocket::JoinReceiveThread() {
  if (!receive_thread_.joinable()) return;
  if (receive_thread_.get_id() == std::this_thread::get_id()) return;
  loop_.WaitServingInvokes([this] { return !receive_running_.load(); });
  receive_thread_.join();
}

void TdmClientSocket::ReceiveThreadMain() {
  try {
    while (!receive_stop_ && connected_) IdThreadComponentRun();
  } catch (...) {
    // A step reports its own failures; nothing may leave the thread.
  }
  receive_running_ = false;
}

}  // namespace morvalen::client
