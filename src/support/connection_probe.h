#pragma once
// The technician's connection probe: reads where a program would connect
// (the update server from UpdateConfig.ini as the update programs read it,
// or the approval server from the terminal's settings), resolves the name
// and connects with the program's time-out, then closes at once. Nothing is
// sent, so the server sees a connection and nothing else, and nothing is
// written on this PC: no settings, no log lines.
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/tcp_socket.h"

namespace morvalen::support {

struct ProbeTarget {
  std::string server;    // "update server", "approval server"
  std::string settings;  // the settings file it comes from (ANSI)
  std::string host;      // ANSI
  int port = 0;
  std::chrono::milliseconds timeout{0};  // platform::kWaitForever: the system's own connect time-out
  std::string note;      // UTF-8; why the time-out is not the stored one, when it is not
};

// Where the update programs connect. nullopt, with `problem` (UTF-8) set,
// when the settings file is missing or unreadable or names no server.
std::optional<ProbeTarget> UpdateServerTarget(platform::FileSystem& files, const platform::Clock& clock,
                                              std::string& problem);
// Where the card terminal connects; the terminal sets no connect time-out of
// its own, so the probe waits as long as the update programs do by default.
std::optional<ProbeTarget> ApprovalServerTarget(const platform::FileSystem& files, std::string& problem);

struct ProbeResult {
  bool connected = false;
  std::string address;  // the address connected to or tried; empty when the name did not resolve
  std::chrono::milliseconds took{0};
  // On failure, the texts Tollex keeps for its error box: ConnectFailName
  // and ConnectFailMsg (on one line).
  std::string fail_name, fail_msg;
};

ProbeResult Probe(platform::SocketFactory& sockets, const ProbeTarget& target);

// What the tool prints (UTF-8), one line each.
std::vector<std::string> ProbeLines(const ProbeTarget& target, const ProbeResult& result);

}  // namespace morvalen::support
