#pragma once
// Connection settings and state of the one connection to the update server.
#include <string>

namespace morvalen::protocol {

struct TClientInfo {
  std::string Addr;        // host name or address
  int Port = 0;
  int ConnectTimeOut = 0;  // milliseconds
  int ReConnectCount = 0;  // limit of reconnect attempts; 0 until the first connect
  bool Connected = false;
  bool ConnectFail = false;     // every attempt failed; the run gives up
  std::string ConnectFailName;  // class name of the last connect error
  std::string ConnectFailMsg;   // its message, on one line
};

}  // namespace morvalen::protocol
