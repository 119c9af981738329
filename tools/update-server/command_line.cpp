/*
 * Parses the update-server command line into ServerOptions, keeping defaults for anything not
 * given; each option takes one value, numbers are checked against fixed ranges, and the first
 * problem ends parsing with its reason in error.
 */
#include "command_line.h"

#include <set>

namespace morvalen::tools {
namespace {

// Digits only, no sign, no blanks; nullopt outside [low, high].
std::optional<std::uint64_t> WholeNumber(const std::string& text, std::uint64_t low, std::uint64_t high) {
  // Nineteen digits at most keep value below 10^19, which fits in 64 bits, so the arithmetic
  // cannot overflow.
  if (text.empty() || text.size() > 19) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  if (value < low || value > high) return std::nullopt;
  return value;
}

const std::set<std::string> kOptions = {"--port",        "--scenario",        "--record",          "--uploads",
                                        "--deadline-ms", "--max-connections", "--max-upload-bytes", "--generate"};

}  // namespace

std::optional<ServerOptions> ParseCommandLine(int argc, const char* const* argv, std::string& error) {
  ServerOptions options;
  std::set<std::string> seen;
  // Starts at 1 to skip the program name.
  for (int i = 1; i < argc; ++i) {
    std::string name = argv[i];
    // The repeat check comes first, so an unknown option given twice is reported as given twice.
    if (!seen.insert(name).second) {
      error = name + " given twice";
      return std::nullopt;
    }
    if (kOptions.count(name) == 0) {
      error = "unknown option " + name;
      return std::nullopt;
    }
    if (i + 1 >= argc) {
      error = name + " needs a value";
      return std::nullopt;
    }
    std::string value = argv[++i];
    auto number = [&](std::uint64_t low, std::uint64_t high) {
      std::optional<std::uint64_t> n = WholeNumber(value, low, high);
      if (!n)
        error = name + " wants a whole number from " + std::to_string(low) + " to " + std::to_string(high) +
                ", not \"" + value + "\"";
      return n;
    };
    if (name == "--port") {
      auto n = number(0, 65535);
      if (!n) return std::nullopt;
      options.port = static_cast<int>(*n);
    } else if (name == "--deadline-ms") {
      auto n = number(1, 86400000);
      if (!n) return std::nullopt;
      options.deadline_ms = static_cast<std::int64_t>(*n);
    } else if (name == "--max-connections") {
      auto n = number(1, 4096);
      if (!n) return std::nullopt;
      options.max_connections = static_cast<int>(*n);
    } else if (name == "--generate") {
      auto n = number(0, std::uint64_t{1} << 50);
      if (!n) return std::nullopt;
      options.generate = *n;
    } else if (name == "--max-upload-bytes") {
      // 1 << 32 is 4294967296, the upper end the usage names.
      auto n = number(1, std::uint64_t{1} << 32);
      if (!n) return std::nullopt;
      options.max_upload_bytes = *n;
    } else {
      // A path may not be empty; an empty number is already refused by WholeNumber.
      if (value.empty()) {
        error = name + " needs a path";
        return std::nullopt;
      }
      (name == "--scenario" ? options.scenario : name == "--record" ? options.record : options.uploads) = value;
    }
  }
  return options;
}

}  // namespace morvalen::tools
