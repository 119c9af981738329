#pragma once
// Registry of the native build, held in memory. Tests create the keys that
// should exist and look at the values afterwards.
#include <map>
#include <string>

#include "platform/registry.h"

namespace morvalen::platform {

class MemoryRegistry final : public Registry {
 public:
  using Values = std::map<std::string, std::string>;  // name (upper case) -> data

  // Creates the key (and nothing above it: parents need not exist to open it).
  void CreateKey(RegistryHive hive, std::string_view path);
  // The key's values; nullptr when the key does not exist.
  const Values* Find(RegistryHive hive, std::string_view path) const;
  Values* Find(RegistryHive hive, std::string_view path);
  // Keys that refuse writes, as a key opened without write rights would.
  void SetReadOnly(RegistryHive hive, std::string_view path);

  std::unique_ptr<RegistryKey> OpenKey(RegistryHive hive, std::string_view path) override;

 private:
  struct Key {
    Values values;
    bool read_only = false;
  };
  static std::string Normalise(RegistryHive hive, std::string_view path);
  std::map<std::string, Key> keys_;
};

}  // namespace morvalen::platform
