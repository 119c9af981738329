#pragma once
#include "platform/registry.h"

namespace morvalen::platform {

// The system registry; keys are opened for reading and writing.
class Win32Registry final : public Registry {
 public:
  std::unique_ptr<RegistryKey> OpenKey(RegistryHive hive, std::string_view path) override;
};

}  // namespace morvalen::platform
