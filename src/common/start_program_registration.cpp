// The launcher's autostart value in the configured "Run" keys.
#include <stdexcept>

#include "common/ansi_text.h"
#include "common/system_utilities.h"

namespace morvalen::common {

// A refused registry write; its class name appears in the log line.
class RegistryError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The hive named in the path decides the root; without one the root of the
// previous path stays. The hive name is cut out wherever it stands.
std::string SplitStartKeyPath(std::string_view configured, platform::RegistryHive& hive) {
  constexpr std::string_view kLocalMachine = "HKEY_LOCAL_MACHINE", kCurrentUser = "HKEY_CURRENT_USER";
  std::string key(configured);
  if (ContainsIgnoreCase(configured, kLocalMachine)) {
    hive = platform::RegistryHive::kLocalMachine;
    key = RemoveAllIgnoreCase(configured, kLocalMachine);
  } else if (ContainsIgnoreCase(configured, kCurrentUser)) {
    hive = platform::RegistryHive::kCurrentUser;
    key = RemoveAllIgnoreCase(configured, kCurrentUser);
  }
  // "HKEY_CURRENT_USER\Software\..." leaves "\Software\...": a path from the root.
  if (!key.empty() && key.front() == '\\') key.erase(0, 1);
  return key;
}

void SystemUtilities::WriteStartValue(platform::RegistryKey& key, std::string_view configured_path) {
  auto current = key.ReadString(kStartProgramValueName);
  if (current && !IsBlank(*current) && EqualsIgnoreCase(*current, kStartProgramCommandLine)) return;
  if (!key.WriteString(kStartProgramValueName, kStartProgramCommandLine))
    throw RegistryError("Failed to set data for '" + std::string(kStartProgramValueName) + "'");
  Log("L1", "RegisterStartProgram",
      "Register StartProgram - " + std::string(kStartProgramValueName) + ", " + std::string(configured_path), "1");
}

int SystemUtilities::RegisterStartProgram(int mode, std::string_view reg_path0, std::string_view reg_path1) {
  if (mode != 1 && mode != 2) return 1;
  std::string_view current;
  try {
    platform::RegistryHive hive = platform::RegistryHive::kCurrentUser;
    for (std::string_view configured : {reg_path0, reg_path1}) {
      if (IsBlank(configured)) continue;
      current = configured;
      const std::string key_path = SplitStartKeyPath(configured, hive);
      auto key = platform_.registry.OpenKey(hive, key_path);
      if (!key) continue;
      if (mode == 1) {
        WriteStartValue(*key, configured);
      } else {
        // A value that is already gone is still reported as removed.
        key->DeleteValue(kStartProgramValueName);
        Log("L1", "RegisterStartProgram",
            "UnRegister StartProgram - " + std::string(kStartProgramValueName) + ", " + std::string(configured), "1");
      }
    }
    return 1;
  } catch (const std::exception& e) {
    LogException("RegisterStartProgram", e,
                 ", RegType=" + std::to_string(mode) + ", RegPath=" + std::string(current));
    return 0;
  }
}

}  // namespace morvalen::common
