/*
 * Builds the Windows-worded socket error for a code and prints IPv4 addresses in dotted form;
 * MakeSocketError joins kSocketErrorClass, the code's number and its wording from a fixed table.
 */
#include <string>

#include "platform/tcp_socket.h"

namespace morvalen::platform {
namespace {

// Codes outside the table get "Unknown error.", so every int yields a message.
std::string_view Wording(int code) {
  switch (code) {
    case 10013: return "Permission denied.";
    case 10048: return "Address already in use.";
    case 10049: return "Cannot assign requested address.";
    case 10050: return "Network is down.";
    case 10051: return "Network is unreachable.";
    case 10053: return "Software caused connection abort.";
    case 10054: return "Connection reset by peer.";
    case 10060: return "Connection timed out.";
    case 10061: return "Connection refused.";
    case 10064: return "Host is down.";
    case 10065: return "No route to host.";
    case 11001: return "Host not found.";
    case 11002: return "Non-authoritative host not found.";
    case 11004: return "Valid name, no data record of requested type.";
    default: return "Unknown error.";
  }
}

}  // namespace

// For 10061 the message is "Socket Error # 10061\r\nConnection refused." and the code stays 10061.
SocketError MakeSocketError(int code) {
  return {std::string(kSocketErrorClass), "Socket Error # " + std::to_string(code) + "\r\n" + std::string(Wording(code)),
          code};
}

std::string DottedAddress(const unsigned char (&bytes)[4]) {
  return std::to_string(bytes[0]) + "." + std::to_string(bytes[1]) + "." + std::to_string(bytes[2]) + "." +
         std::to_string(bytes[3]);
}

}  // namespace morvalen::platform
