#pragma once
// Machine information of the native build: fixed answers that a test or the
// tool sets. Defaults describe a Windows 10 PC with one address and a C:
// volume.
#include <map>

#include "platform/system_info.h"

namespace morvalen::platform {

class MemorySystemInfo final : public SystemInfo {
 public:
  std::optional<OsVersion> os_version = OsVersion{10, 0};
  std::optional<std::vector<std::string>> addresses = std::vector<std::string>{"127.0.0.1"};
  std::map<std::string, std::uint32_t> volume_serials{{"C:\\", 0x1234ABCDu}};  // root -> serial

  std::optional<OsVersion> GetOsVersion() const override { return os_version; }
  std::optional<std::vector<std::string>> LocalIPv4Addresses() const override { return addresses; }
  std::optional<std::uint32_t> VolumeSerial(std::string_view root) const override {
    auto it = volume_serials.find(std::string(root));
    if (it == volume_serials.end()) return std::nullopt;
    return it->second;
  }
};

}  // namespace morvalen::platform
