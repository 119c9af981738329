#pragma once
// The command line of approval-server. Every option is checked: an unknown
// option, a missing value or a port that is not a whole number from 0 to
// 65535 is refused with a message, never taken in some other sense.
#include <optional>
#include <string>
#include <vector>

namespace morvalen::tools {

inline constexpr const char* kServerUsage =
    "usage: approval-server --scenario FILE --key-file FILE [--port N] [--record FILE] [--create-key]";

struct ServerOptions {
  std::string scenario, key_file, record;
  int port = 0;
  bool create_key = false;
};

// nullopt with the reason in `error` when the arguments (without the program
// name) cannot be used.
std::optional<ServerOptions> ParseServerOptions(const std::vector<std::string>& args, std::string& error);

}  // namespace morvalen::tools
