#pragma once
// Registry port: existing keys of the per-machine and per-user hives, and
// their string values. Key paths and texts are in the ANSI code page; key
// names compare without letter case.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace morvalen::platform {

enum class RegistryHive { kCurrentUser, kLocalMachine };

// An open key; closed when destroyed.
class RegistryKey {
 public:
  virtual ~RegistryKey() = default;
  // nullopt when the value is missing or holds no string.
  virtual std::optional<std::string> ReadString(std::string_view name) const = 0;
  // Creates or replaces a string value; false when the write was refused.
  virtual bool WriteString(std::string_view name, std::string_view data) = 0;
  // false when the value did not exist or could not be deleted.
  virtual bool DeleteValue(std::string_view name) = 0;
};

class Registry {
 public:
  virtual ~Registry() = default;
  // Opens an existing key for reading and writing; never creates one.
  // nullptr when the key is missing or access is refused.
  virtual std::unique_ptr<RegistryKey> OpenKey(RegistryHive hive, std::string_view path) = 0;
};

}  // namespace morvalen::platform
