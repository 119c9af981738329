#pragma once
// The computer's values for the device-code request, read through the system
// utilities as the update programs report them: the OS version, the first
// local IPv4 address and the serial of C:\ (or D:\).
#include "common/system_utilities.h"
#include "protocol/system_values.h"

namespace morvalen::protocol {

class UtilitySystemValues final : public SystemValues {
 public:
  explicit UtilitySystemValues(common::SystemUtilities& utilities) : utilities_(utilities) {}

  std::string OsVersion() override {
    std::string version;
    utilities_.SysGetOSVersion(version);
    return version;
  }
  std::string LocalIp() override {
    std::string address;
    utilities_.SysGetLocalIP(1, address);
    return address;
  }
  std::string VolumeSerial() override {
    std::string serial;
    utilities_.SysGetVolumeInfo("", serial);
    return serial;
  }

 private:
  common::SystemUtilities& utilities_;
};

}  // namespace morvalen::protocol
