/*
 * Blocking counterpart of the asynchronous connection. SendTelegram frames, logs, seals and sends
 * within a stall limit. ReceiveTelegram feeds a ResponseAssembler until the response is whole,
 * closed, quiet or out of time, then decrypts and logs it. Each Feed grows the frame and drops the
 * cached decryption, so Plain decrypts at most once per Feed. IsReadableTransactionAnswer decides
 * whether a received answer can be shown as a transaction result.
 */
#include "approval/telegram_exchange.h"

#include <optional>

#include "approval/cipher_calls.h"
#include "approval/telegram_frame.h"
#include "approval/telegram_log.h"
#include "approval/transaction_telegram.h"

namespace morvalen::approval {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

// Upper bound on the bytes taken by one receive call.
constexpr size_t kReadChunk = 4096;
// A telegram is a few hundred bytes: a connection that takes none of them
// for this long is no good.
constexpr milliseconds kSendStallLimit{10000};

// Reads until the response is whole, the server closes or, once something
// has arrived, pauses; kOk when there is something to decrypt.
TelegramStatus Collect(platform::TcpSocket& socket, ResponseAssembler& response, milliseconds timeout) {
  const auto deadline = steady_clock::now() + timeout;
  for (;;) {
    auto left = std::chrono::duration_cast<milliseconds>(deadline - steady_clock::now());
    if (left.count() <= 0) break;
    platform::SocketReceive got =
        socket.Receive(kReadChunk, response.empty() ? left : std::min(left, kResponseQuietGap));
    if (got.status != platform::SocketReceive::Status::kData) {
      // A close or timeout with nothing received is reported as such. With something received, the
      // loop stops and what arrived is decrypted.
      if (response.empty()) return got.status == platform::SocketReceive::Status::kClosed ? TelegramStatus::kClosed
                                                                                         : TelegramStatus::kTimeout;
      break;
    }
    if (response.Feed(got.bytes)) break;
  }
  // Reached at the deadline: if nothing arrived, that is a timeout.
  return response.empty() ? TelegramStatus::kTimeout : TelegramStatus::kOk;
}

}  // namespace

std::optional<std::string> SealFrame(CipherLibrary& cipher, std::string_view plain) {
  std::optional<std::string> cipher_text = EncryptFrame(cipher, plain);
  if (!cipher_text) return std::nullopt;
  // The cipher text gets its wire framing only after encryption succeeded.
  return BuildWireFrame(*cipher_text);
}

bool ResponseAssembler::Feed(std::string_view bytes) {
  frame_.Feed(bytes);
  // The frame grew, so any cached decryption is stale.
  opened_ = false;
  if (frame_.full()) return true;
  // Reaching the announced count ends the response only if the frame decrypts, so an understated
  // length waits for more bytes.
  return frame_.ReachedAnnounced() && Plain().has_value();
}

std::optional<std::string> ResponseAssembler::Plain() {
  if (!opened_) {
    plain_ = OpenArrived(frame_, [this](std::string_view text) -> std::optional<std::string> {
      std::optional<DecryptedFrame> frame = DecryptFrameMarked(*cipher_, text);
      if (!frame) return std::nullopt;
      open_ended_ = frame->open_ended;
      return std::move(frame->text);
    });
    // Cached until the next Feed, including a failure, so repeated calls do not decrypt again.
    opened_ = true;
  }
  return plain_;
}

TelegramStatus SendTelegram(TerminalPorts& ports, platform::TcpSocket& socket, Exchange exchange,
                            std::string_view body, std::string_view logPrefix) {
  std::string frame = BuildPlainFrame(body);
  LogTelegram(ports.files, ports.clock, logPrefix, frame, exchange, Direction::kRequest);
  std::optional<std::string> wire = SealFrame(ports.cipher, frame);
  if (!wire) {
    LogNotSent(ports.files, ports.clock, "no cipher text");
    return TelegramStatus::kCipherFailed;
  }
  // Fails unless the whole wire frame leaves within kSendStallLimit.
  if (socket.Send(*wire, kSendStallLimit) != platform::SendStatus::kSent) {
    LogNotSent(ports.files, ports.clock, "connection failed");
    return TelegramStatus::kSendFailed;
  }
  return TelegramStatus::kOk;
}

ReceivedTelegram ReceiveTelegram(TerminalPorts& ports, platform::TcpSocket& socket, Exchange exchange,
                                 milliseconds timeout) {
  ResponseAssembler response(ports.cipher);
  TelegramStatus status = Collect(socket, response, timeout);
  if (status != TelegramStatus::kOk) return {status, {}};
  std::optional<std::string> plain = response.Plain();
  // Logged even when it cannot be decrypted, with an empty text.
  LogTelegram(ports.files, ports.clock, kResponsePrefix, plain.value_or(std::string()), exchange,
              Direction::kResponse);
  if (!plain) return {TelegramStatus::kUndecryptable, {}};
  return {TelegramStatus::kOk, std::move(*plain), response.open_ended()};
}

bool IsReadableTransactionAnswer(const ReceivedTelegram& received) {
  if (received.status != TelegramStatus::kOk) return false;
  // An open-ended answer skips the whole-response check; either way the response code must be
  // printable.
  if (!received.open_ended && !IsWholeTransactionResponse(received.text)) return false;
  return IsPrintableResponseCode(ReadTransactionField(received.text, &TransactionFields::RespCode));
}

}  // namespace morvalen::approval
