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
  kTimeout,        // the whole response did not arrive in time
  kClosed,         // the server closed before the whole response arrived
  kTooLong,        // the response exceeds what the terminal takes
  kUndecryptable,  // the library could not decrypt the response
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

// Collects one response (which may arrive in pieces) until it is whole or the
// time-out ends, decrypts it and logs it with "[ Resp ".
ReceivedTelegram ReceiveTelegram(TerminalPorts& ports, platform::TcpSocket& socket, Exchange exchange,
                                 std::chrono::milliseconds timeout);

}  // namespace morvalen::approval
