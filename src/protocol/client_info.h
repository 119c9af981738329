#pragma once
// Connection settings and state of the one connection to the update server.
// The settings part is the loaded server settings themselves ([UpdateInfo]
// SI, SP, ST): one record, filled in one place (Program_Display).
#include <string>
#include <string_view>

#include "common/server_settings.h"

namespace morvalen::protocol {

struct TClientInfo : common::ServerSettings {
  // Addr, Port, ConnectTimeOut (milliseconds): from common::ServerSettings.
  int ReConnectCount = 0;  // limit of reconnect attempts; 0 until the first connect
  bool Connected = false;
  bool ConnectFail = false;     // every attempt failed; the run gives up
  std::string ConnectFailName;  // class name of the last connect error
  std::string ConnectFailMsg;   // its message, on one line
};

// Program_Display's part for the connection: the loaded server settings
// become the connection's settings; the state is left as it is.
inline void LoadServerSettings(TClientInfo& info, const common::ServerSettings& settings) {
  static_cast<common::ServerSettings&>(info) = settings;
}

// ConnectFailMsg: the error text on one line. CR, LF and the two-character
// sequences \r and \n (either case) each become a blank, then every pair of
// blanks one blank.
std::string OneLineMessage(std::string_view message);

}  // namespace morvalen::protocol
