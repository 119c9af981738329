/*
 * Declares the Win32 queries for the reported OS version, the local IPv4 addresses and a volume's
 * serial number.
 */
#pragma once
#include "platform/system_info.h"

namespace morvalen::platform {

class Win32SystemInfo final : public SystemInfo {
 public:
  std::optional<OsVersion> GetOsVersion() const override;
  std::optional<std::vector<std::string>> LocalIPv4Addresses() const override;
  std::optional<std::uint32_t> VolumeSerial(std::string_view root) const override;
};

}  // namespace morvalen::platform
