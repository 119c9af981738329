/*
 * Reads and writes single INI values through the injected file system and checks the configured
 * server port. GetIniValue turns every failed read into an empty string and caps the length;
 * PutIniValue reduces the write to a yes or no.
 */
#include "approval/terminal_settings.h"

#include <charconv>

#include "common/ini_file.h"

namespace morvalen::approval {

std::string GetIniValue(const platform::FileSystem& files, std::string_view section, std::string_view key,
                        std::string_view file) {
  constexpr size_t kBufferSize = 1024;
  common::IniValue read = common::ReadIniValue(files, file, section, key);
  if (read.status != common::IniStatus::kOk) return {};
  // A longer value is cut to its first 1023 bytes, so a 1500-byte value comes back as 1023 bytes.
  return read.value.substr(0, kBufferSize - 1);
}

bool PutIniValue(platform::FileSystem& files, std::string_view section, std::string_view key,
                 std::string_view value, std::string_view file) {
  return common::WriteIniValue(files, file, section, key, value) == common::IniStatus::kOk;
}

std::optional<int> ParseServerPort(std::string_view text) {
  int port = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
  // from_chars skips no blanks and stops at the first non-digit, so " 80" and "" fail with an
  // error and "80x" fails the end check; "-5" parses but fails port <= 0, "70000" fails the upper
  // bound, and a number too large for int sets an error.
  if (error != std::errc() || end != text.data() + text.size() || port <= 0 || port > 65535) return std::nullopt;
  return port;
}

}  // namespace morvalen::approval
