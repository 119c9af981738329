#pragma once
// Sending a telegram to the approval server and receiving its answer.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "approval/telegram_frame.h"
#include "approval/telegram_log.h"
#include "approval/terminal_ports.h"
#include "platform/tcp_socket.h"

namespace morvalen::approval {

enum class TelegramStatus {
  kOk,
  kCipherFailed,   // the library could not encrypt (no key, no library)
  kSendFailed,     // the connection failed while sending
  kTimeout,        // nothing arrived in time: the caller's time-out path
  kClosed,         // the server closed without sending a byte: the time-out path too
  kUndecryptable,  // something arrived but the library could not decrypt it
};

// Frames the body, logs the plain frame with the prefix ("[ Send " or
// "[ Serc "), encrypts it and sends the wire frame on the connected socket.
// Nothing is sent when encryption fails.
TelegramStatus SendTelegram(TerminalPorts& ports, platform::TcpSocket& socket, Exchange exchange,
                            std::string_view body, std::string_view logPrefix);

// The wire frame of a plain frame: the cipher text preceded by its byte
// length. nullopt when the library gives no cipher text.
std::optional<std::string> SealFrame(CipherLibrary& cipher, std::string_view plain);

struct ReceivedTelegram {
  TelegramStatus status = TelegramStatus::kTimeout;
  // The decrypted plain frame (length field at bytes 0..3, body from byte 4);
  // empty unless status is kOk, so every field read from it comes out blank.
  std::string text;
  // The cipher library marked no end of the text: the blanks behind it are
  // the frame's own (DecryptedFrame).
  bool open_ended = false;
};

// True when a transaction answer can be read: it decrypted, it holds the
// whole 450-byte layout (one that ends open holds it, its tail being blank),
// and its response code is two printable characters. Any other answer leaves
// the outcome of its request unknown.
bool IsReadableTransactionAnswer(const ReceivedTelegram& received);

// How long a response may pause before what has arrived is taken as all of it.
inline constexpr std::chrono::milliseconds kResponseQuietGap{400};

// One response as it arrives, whole or in pieces. It is whole once what has
// arrived decrypts (tried whenever the length characters' count is in, and
// at every arrival when they are no number) or once the terminal's buffer is
// full; otherwise its reader takes what has arrived when the server closes or
// goes quiet. The length characters never cut it (telegram_frame.h).
class ResponseAssembler {
 public:
  explicit ResponseAssembler(CipherLibrary& cipher) : cipher_(&cipher) {}
  // Adds what arrived; true once the response is whole.
  bool Feed(std::string_view bytes);
  // True until something other than blanks has arrived.
  bool empty() const { return frame_.empty(); }
  // The decrypted plain frame of what has arrived; nullopt when it does not
  // decrypt.
  std::optional<std::string> Plain();
  // Whether the last frame Plain gave ends open (DecryptedFrame).
  bool open_ended() const { return open_ended_; }

 private:
  CipherLibrary* cipher_;
  WireFrameAssembler frame_;
  bool opened_ = false;  // plain_ is the decryption of what has arrived
  std::optional<std::string> plain_;
  bool open_ended_ = false;
};

// Collects one response (ResponseAssembler), taking what has arrived when the
// server closes or pauses for kResponseQuietGap, then logs it with "[ Resp ".
// Nothing at all within `timeout` is kTimeout.
ReceivedTelegram ReceiveTelegram(TerminalPorts& ports, platform::TcpSocket& socket, Exchange exchange,
                                 std::chrono::milliseconds timeout);

}  // namespace morvalen::approval
