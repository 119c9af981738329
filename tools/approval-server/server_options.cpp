/*
 * Turns the approval-server argument list into ServerOptions, taking each option name with the
 * value after it and stopping with a reason in error at the first unusable one.
 */
#include "server_options.h"

namespace morvalen::tools {
namespace {

// A port from 0 to 65535 written in at most five decimal digits.
std::optional<int> ParsePort(const std::string& text) {
  // Digits only, so stoi can neither throw nor take a sign or blanks; "99999" is the largest that
  // passes.
  if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  int port = std::stoi(text);  // five digits always fit
  if (port > 65535) return std::nullopt;
  return port;
}

}  // namespace

std::optional<ServerOptions> ParseServerOptions(const std::vector<std::string>& args, std::string& error) {
  ServerOptions options;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& name = args[i];
    if (name == "--create-key") {
      options.create_key = true;
      continue;
    }
    // Path options map to their field; --port maps to nullptr and is parsed once its value is
    // taken. A repeated option keeps its last value.
    std::string* text = name == "--scenario" ? &options.scenario
                        : name == "--key-file" ? &options.key_file
                        : name == "--record"   ? &options.record
                                               : nullptr;
    if (text == nullptr && name != "--port") {
      error = "unknown argument '" + name + "'";
      return std::nullopt;
    }
    if (i + 1 >= args.size()) {
      error = name + " needs a value";
      return std::nullopt;
    }
    const std::string& value = args[++i];
    if (text != nullptr) {
      *text = value;
      continue;
    }
    std::optional<int> port = ParsePort(value);
    if (!port) {
      error = "--port takes a number from 0 to 65535, not '" + value + "'";
      return std::nullopt;
    }
    options.port = *port;
  }
  // An option given an empty value counts as missing here.
  if (options.scenario.empty() || options.key_file.empty()) {
    error = "--scenario and --key-file are needed";
    return std::nullopt;
  }
  return options;
}

}  // namespace morvalen::tools
