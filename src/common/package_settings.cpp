#include "common/package_settings.h"

#include <algorithm>

#include "common/ansi_text.h"
#include "common/system_utilities.h"
#include "common/text_rules.h"
#include "common/value_encoding.h"

namespace morvalen::common {
namespace {

constexpr std::size_t kLongestHost = 253;  // the longest DNS name

bool IsHostCharacter(char c) { return c > ' ' && c < 0x7F && c != ':'; }

// 1..65535 in decimal digits only (no sign, no blanks).
bool IsPort(std::string_view text) {
  if (text.empty() || text.size() > 5 || !std::all_of(text.begin(), text.end(), [](char c) {
        return c >= '0' && c <= '9';
      }))
    return false;
  const auto value = ParseInteger(text);
  return value && *value >= 1 && *value <= 65535;
}

// A setting of the kind the update programs read as a number: the stored
// text, or the programs' default when the key is missing.
bool SettingIsOne(const IniDocument& settings, std::string_view key, std::string_view missing) {
  return ParseInteger(settings.Get("UpdateInfo", key).value_or(std::string(missing))) == 1;
}

bool NamesMachineRunKey(const std::string& configured, platform::RegistryHive& hive) {
  if (IsBlank(configured)) return false;
  const std::string key = SplitStartKeyPath(configured, hive);
  return hive == platform::RegistryHive::kLocalMachine && EqualsIgnoreCase(key, kMachineRunKey);
}

}  // namespace

std::optional<StoredServerAddress> ParseServerAddress(std::string_view text, std::string& error) {
  const std::string address = Trim(text);
  const std::size_t colon = address.find(':');
  const std::string_view host = std::string_view(address).substr(0, colon);
  const std::string_view port =
      colon == std::string::npos ? std::string_view() : std::string_view(address).substr(colon + 1);
  if (colon != std::string::npos && address.find(':', colon + 1) != std::string::npos) {
    error = "the server's address holds more than one ':' (expected HOST or HOST:PORT)";
  } else if (host.empty()) {
    error = "the server's address is missing (expected HOST or HOST:PORT)";
  } else if (host.size() > kLongestHost) {
    error = "the server's address is longer than 253 characters";
  } else if (!std::all_of(host.begin(), host.end(), IsHostCharacter)) {
    error = "the server's address may hold only letters, digits and punctuation other than ':' (expected HOST or "
            "HOST:PORT)";
  } else if (colon != std::string::npos && !IsPort(port)) {
    error = "the port must be a number from 1 to 65535";
  } else {
    // Printable ASCII is its own UTF-8 form, so this is what EncodeString stores.
    return StoredServerAddress{EncodeBase64(host), port.empty() ? "" : EncodeBase64(port)};
  }
  return std::nullopt;
}

bool PackageWritesLogonStart(const IniDocument* installed_settings) {
  if (!installed_settings) return true;
  const IniDocument& settings = *installed_settings;
  if (!SettingIsOne(settings, "AutoStartRegType", "0") || !SettingIsOne(settings, "UpdateServiceUsed", "2"))
    return false;
  // The second path starts from the root the first one chose, as at registration.
  platform::RegistryHive hive = platform::RegistryHive::kCurrentUser;
  const std::string path0 = settings.Get("UpdateInfo", "AutoStartRegPath0").value_or("");
  const std::string path1 = settings.Get("UpdateInfo", "AutoStartRegPath1").value_or("");
  const bool first = NamesMachineRunKey(path0, hive);
  return NamesMachineRunKey(path1, hive) || first;
}

}  // namespace morvalen::common
