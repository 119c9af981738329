#pragma once
// The state of the one connection to the update server as the run and its
// report see it. Where the connection goes (common::ServerSettings) is the
// connection's own.
#include <string>
#include <string_view>

namespace morvalen::protocol {

struct TClientInfo {
  int ReConnectCount = 0;  // limit of reconnect attempts; 0 until the first connect
  bool Connected = false;
  bool ConnectFail = false;     // every attempt failed; the run gives up
  std::string ConnectFailName;  // class name of the last connect error
  std::string ConnectFailMsg;   // its message, on one line
};

// ConnectFailMsg: the error text on one line. CR, LF and the two-character
// sequences \r and \n (either case) each become a blank, then every pair of
// blanks one blank.
std::string OneLineMessage(std::string_view message);

}  // namespace morvalen::protocol
