#pragma once
// Version, network and volume information of the machine.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace morvalen::platform {

struct OsVersion {
  std::uint32_t major = 0, minor = 0;
};

class SystemInfo {
 public:
  virtual ~SystemInfo() = default;
  // nullopt when the system does not answer.
  virtual std::optional<OsVersion> GetOsVersion() const = 0;
  // The IPv4 addresses the host name resolves to, in the resolver's order,
  // dotted-decimal; nullopt when the host name or its resolution fails.
  virtual std::optional<std::vector<std::string>> LocalIPv4Addresses() const = 0;
  // Serial number of the volume mounted at a drive root ("C:\"); nullopt
  // when the root does not answer.
  virtual std::optional<std::uint32_t> VolumeSerial(std::string_view root) const = 0;
};

}  // namespace morvalen::platform
