#pragma once
// The update server's address, port and connect time-out as the main window
// loads them: each stored with EncodeString in [UpdateInfo] SI, SP and ST.
#include <string>

#include "common/ini_access.h"

namespace morvalen::common {

inline constexpr int kDefaultServerPort = 64211;
inline constexpr int kDefaultConnectTimeOut = 3000;

struct ServerSettings {
  std::string Addr;
  int Port = kDefaultServerPort;
  int ConnectTimeOut = kDefaultConnectTimeOut;  // milliseconds
};

ServerSettings ReadServerSettings(IniAccess& ini, std::string_view config_file_path);

}  // namespace morvalen::common
