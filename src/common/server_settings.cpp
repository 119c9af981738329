/*
 * Reads the update server's address, port and connect time-out from the [UpdateInfo] section and
 * decodes each stored value. A number that does not parse or falls outside int is replaced by its
 * default.
 */
#include "common/server_settings.h"

#include <limits>

#include "common/text_rules.h"
#include "common/value_encoding.h"

namespace morvalen::common {
namespace {

int DecodedNumber(IniAccess& ini, std::string_view path, std::string_view key, std::string_view fallback,
                  int non_number) {
  auto value = ParseInteger(DecodeString(ini.log(), ini.IniRead(path, "UpdateInfo", key, fallback)));
  // For example, a decoded 99999999999 parses but exceeds int, so the caller's default is returned
  // instead of a truncated value.
  if (!value || *value < std::numeric_limits<int>::min() || *value > std::numeric_limits<int>::max())
    return non_number;
  return static_cast<int>(*value);
}

}  // namespace

ServerSettings ReadServerSettings(IniAccess& ini, std::string_view config_file_path) {
  ServerSettings settings;
  settings.Addr = DecodeString(ini.log(), ini.IniRead(config_file_path, "UpdateInfo", "SI", ""));
  settings.Port = DecodedNumber(ini, config_file_path, "SP", "64211", kDefaultServerPort);
  settings.ConnectTimeOut = DecodedNumber(ini, config_file_path, "ST", "3000", kDefaultConnectTimeOut);
  return settings;
}

}  // namespace morvalen::common
