#include "approval/telegram_connection.h"

#include <optional>
#include <utility>

#include "approval/cipher_calls.h"
#include "approval/terminal_settings.h"

namespace morvalen::approval {
TelegramConnection::TelegramConnection(TerminalServices& services, Exchange exchange, Handlers handlers)
    : services_(services),
      exchange_(exchange),
      handlers_(std::move(handlers)),
      socket_(services.sockets.Create(*this)),
      quiet_timer_(services.timers.Create([this] { Finish(); })) {}

TelegramConnection::~TelegramConnection() { Close(); }

void TelegramConnection::Open() {
  Close();
  std::string host = GetIniValue(services_.files, kServerSection, kServerIpKey, kSettingsFile);
  std::optional<int> port = ParseServerPort(GetIniValue(services_.files, kServerSection, kServerPortKey, kSettingsFile));
  if (host.empty() || !port) {
    if (handlers_.connect_failed) handlers_.connect_failed();
    return;
  }
  socket_->Connect(host, *port);
}

TelegramStatus TelegramConnection::Send(std::string_view body, std::string_view log_prefix) {
  std::string frame = BuildPlainFrame(body);
  LogTelegram(services_.files, services_.clock, log_prefix, frame, exchange_, Direction::kRequest);
  std::optional<std::string> cipher_text = EncryptFrame(services_.cipher, frame);
  if (!cipher_text) {
    LogNotSent(services_.files, services_.clock, "the cipher library gave no cipher text");
    return TelegramStatus::kCipherFailed;
  }
  frame_ = WireFrameAssembler();
  awaiting_ = true;
  if (!socket_->Send(BuildWireFrame(*cipher_text))) {
    awaiting_ = false;
    LogNotSent(services_.files, services_.clock, "the connection failed");
    return TelegramStatus::kSendFailed;
  }
  return TelegramStatus::kOk;
}

void TelegramConnection::Close() {
  awaiting_ = false;
  quiet_timer_->Stop();
  socket_->Close();
}

void TelegramConnection::OnConnected() {
  if (handlers_.connected) handlers_.connected();
}

void TelegramConnection::OnConnectFailed() {
  Close();
  if (handlers_.connect_failed) handlers_.connect_failed();
}

void TelegramConnection::OnDataArrival(std::string_view bytes) {
  if (!awaiting_) return;
  if (frame_.Feed(bytes) == WireFrameAssembler::State::kIncomplete) {
    quiet_timer_->Start(kQuietGap);
    return;
  }
  Finish();
}

void TelegramConnection::OnClosed() {
  if (awaiting_) Finish();
}

void TelegramConnection::Finish() {
  if (!awaiting_) return;
  awaiting_ = false;
  quiet_timer_->Stop();
  ReceivedTelegram received;
  if (frame_.empty()) {
    received.status = TelegramStatus::kClosed;
  } else {
    std::optional<std::string> plain = DecryptFrame(services_.cipher, frame_.CipherText());
    LogTelegram(services_.files, services_.clock, kResponsePrefix, plain.value_or(std::string()), exchange_,
                Direction::kResponse);
    received.status = plain ? TelegramStatus::kOk : TelegramStatus::kUndecryptable;
    if (plain) received.text = std::move(*plain);
  }
  // The handler may reopen, close or end the owner of this connection.
  auto handler = handlers_.response;
  if (handler) handler(received);
}

}  // namespace morvalen::approval
