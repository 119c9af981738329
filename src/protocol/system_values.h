#pragma once
// The values of the computer that the device-code request reports. The
// program fills them from the system utilities; tests hand in fixed texts.
#include <string>

namespace morvalen::protocol {

class SystemValues {
 public:
  virtual ~SystemValues() = default;
  // Major and minor version of the OS joined by a point ("10.0"); empty after an error.
  virtual std::string OsVersion() = 0;
  // The first IPv4 address of this host in dotted form; empty when there is none.
  virtual std::string LocalIp() = 0;
  // Serial number of the system volume, eight upper-case hex digits; "N" when unknown.
  virtual std::string VolumeSerial() = 0;
};

// Fixed texts, for tests and for tools that must not ask the system.
class FixedSystemValues final : public SystemValues {
 public:
  FixedSystemValues(std::string os_version, std::string local_ip, std::string volume_serial)
      : os_version_(std::move(os_version)), local_ip_(std::move(local_ip)), volume_serial_(std::move(volume_serial)) {}
  std::string OsVersion() override { return os_version_; }
  std::string LocalIp() override { return local_ip_; }
  std::string VolumeSerial() override { return volume_serial_; }

 private:
  std::string os_version_, local_ip_, volume_serial_;
};

}  // namespace morvalen::protocol
