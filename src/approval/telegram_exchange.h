#pragma once
// Sending a telegram to the approval server and receiving its answer.
#include <chrono>
#include <string>
#include <string_view>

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

struct ReceivedTelegram {
  TelegramStatus status = TelegramStatus::kTimeout;
  // The decrypted plain frame (length field at bytes 0..3, body from byte 4);
  // empty unless status is kOk, so every field read from it comes out blank.
  std::string text;
};

// How long a response may pause before what has arrived is taken as all of it.
inline constexpr std::chrono::milliseconds kResponseQuietGap{400};

// Collects one response, which may arrive in pieces: when its length
// characters are digits, until that many cipher bytes have arrived; otherwise,
// or when the server closes or pauses for kResponseQuietGap, what has arrived
// is taken (2000 bytes at most). Then decrypts it and logs it with "[ Resp ".
// Nothing at all within `timeout` is kTimeout.
ReceivedTelegram ReceiveTelegram(TerminalPorts& ports, platform::TcpSocket& socket, Exchange exchange,
                                 std::chrono::milliseconds timeout);

}  // namespace morvalen::approval
