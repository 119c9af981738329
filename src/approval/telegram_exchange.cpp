#include "approval/telegram_exchange.h"

#include <optional>

#include "approval/cipher_calls.h"
#include "approval/telegram_frame.h"
#include "approval/telegram_log.h"

namespace morvalen::approval {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

constexpr size_t kReadChunk = 4096;

// Reads until the frame is complete, the server closes or, once something
// has arrived, pauses; kOk when there is something to decrypt.
TelegramStatus Collect(platform::TcpSocket& socket, WireFrameAssembler& frame, milliseconds timeout) {
  const auto deadline = steady_clock::now() + timeout;
  while (frame.state() == WireFrameAssembler::State::kIncomplete) {
    auto left = std::chrono::duration_cast<milliseconds>(deadline - steady_clock::now());
    if (left.count() <= 0) break;
    platform::SocketReceive got = socket.Receive(kReadChunk, frame.empty() ? left : std::min(left, kResponseQuietGap));
    if (got.status != platform::SocketReceive::Status::kData) {
      if (frame.empty()) return got.status == platform::SocketReceive::Status::kClosed ? TelegramStatus::kClosed
                                                                                     : TelegramStatus::kTimeout;
      break;
    }
    frame.Feed(got.bytes);
  }
  return frame.empty() ? TelegramStatus::kTimeout : TelegramStatus::kOk;
}

}  // namespace

TelegramStatus SendTelegram(TerminalPorts& ports, platform::TcpSocket& socket, Exchange exchange,
                            std::string_view body, std::string_view logPrefix) {
  std::string frame = BuildPlainFrame(body);
  LogTelegram(ports.files, ports.clock, logPrefix, frame, exchange, Direction::kRequest);
  std::optional<std::string> cipher_text = EncryptFrame(ports.cipher, frame);
  if (!cipher_text) {
    LogNotSent(ports.files, ports.clock, "no cipher text");
    return TelegramStatus::kCipherFailed;
  }
  if (!socket.Send(BuildWireFrame(*cipher_text))) {
    LogNotSent(ports.files, ports.clock, "connection failed");
    return TelegramStatus::kSendFailed;
  }
  return TelegramStatus::kOk;
}

ReceivedTelegram ReceiveTelegram(TerminalPorts& ports, platform::TcpSocket& socket, Exchange exchange,
                                 milliseconds timeout) {
  WireFrameAssembler frame;
  TelegramStatus status = Collect(socket, frame, timeout);
  if (status != TelegramStatus::kOk) return {status, {}};
  std::optional<std::string> plain = DecryptFrame(ports.cipher, frame.CipherText());
  LogTelegram(ports.files, ports.clock, kResponsePrefix, plain.value_or(std::string()), exchange,
              Direction::kResponse);
  if (!plain) return {TelegramStatus::kUndecryptable, {}};
  return {TelegramStatus::kOk, std::move(*plain)};
}

}  // namespace morvalen::approval
