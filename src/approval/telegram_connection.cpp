/*
 * Runs one request and response over an asynchronous socket. Open connects, Send logs, seals and
 * sends, socket events feed the response assembler, and Finish hands the result to the response
 * handler. The awaiting flag ties these together: SendWire sets it, Close and Finish clear it.
 * Every data, close or timer event is ignored without it, so late bytes, ticks or closes after a
 * handover do nothing.
 */
#include "approval/telegram_connection.h"

#include <optional>
#include <utility>

#include "approval/terminal_settings.h"

namespace morvalen::approval {
TelegramConnection::TelegramConnection(TerminalServices& services, Exchange exchange, Handlers handlers)
    : services_(services),
      exchange_(exchange),
      handlers_(std::move(handlers)),
      socket_(services.sockets.Create(*this)),
      quiet_timer_(CountdownTimer(services.loop, [this] { Finish(); })),
      response_(services.cipher) {}

// Stops the timer and closes the socket before the members are destroyed.
TelegramConnection::~TelegramConnection() { Close(); }

void TelegramConnection::Open() {
  Close();
  std::string host = GetIniValue(services_.files, kServerSection, kServerIpKey, kSettingsFile);
  std::optional<int> port = ParseServerPort(GetIniValue(services_.files, kServerSection, kServerPortKey, kSettingsFile));
  // A missing host or unparsable port fails at once through the handler, with no connect attempt.
  if (host.empty() || !port) {
    if (handlers_.connect_failed) handlers_.connect_failed();
    return;
  }
  socket_->Connect(host, *port);
}

TelegramStatus TelegramConnection::Send(std::string_view body, std::string_view log_prefix) {
  std::string frame = BuildPlainFrame(body);
  LogTelegram(services_.files, services_.clock, log_prefix, frame, exchange_, Direction::kRequest);
  std::optional<std::string> wire = SealFrame(services_.cipher, frame);
  if (!wire) {
    LogNotSent(services_.files, services_.clock, "the cipher library gave no cipher text");
    return TelegramStatus::kCipherFailed;
  }
  return SendWire(*wire);
}

TelegramStatus TelegramConnection::SendWire(std::string_view wire) {
  // Each request gets a fresh assembler. Awaiting is set before sending so the guard in
  // OnDataArrival does not drop the answer's first bytes.
  response_ = ResponseAssembler(services_.cipher);
  awaiting_ = true;
  if (!socket_->Send(wire)) {
    awaiting_ = false;
    LogNotSent(services_.files, services_.clock, "the connection failed");
    return TelegramStatus::kSendFailed;
  }
  return TelegramStatus::kOk;
}

void TelegramConnection::Close() {
  awaiting_ = false;
  quiet_timer_->SetEnabled(false);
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
  // Each incomplete piece restarts the quiet gap, so a response that never completes ends 1.5 s
  // after its last byte.
  if (!response_.Feed(bytes)) {
    StartCountdown(*quiet_timer_, kQuietGap);
    return;
  }
  Finish();
}

void TelegramConnection::OnClosed() {
  if (awaiting_) Finish();
}

void TelegramConnection::Finish() {
  if (!awaiting_) return;
  // Cleared before the handler runs, so a Send from inside the handler can set it again and a
  // nested event cannot hand over twice.
  awaiting_ = false;
  quiet_timer_->SetEnabled(false);
  ReceivedTelegram received;
  // Nothing arrived at all: the server closed or went quiet without a word.
  if (response_.empty()) {
    received.status = TelegramStatus::kClosed;
  } else {
    std::optional<std::string> plain = response_.Plain();
    // Logged even when it cannot be decrypted, in which case the logged text is empty.
    LogTelegram(services_.files, services_.clock, kResponsePrefix, plain.value_or(std::string()), exchange_,
                Direction::kResponse);
    received.status = plain ? TelegramStatus::kOk : TelegramStatus::kUndecryptable;
    if (plain) received.text = std::move(*plain);
    received.open_ended = plain && response_.open_ended();
  }
  // The handler may reopen, close or end the owner of this connection.
  auto handler = handlers_.response;
  if (handler) handler(received);
}

}  // namespace morvalen::approval
