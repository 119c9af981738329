// Version, network and volume information.
#include <algorithm>
#include <cstdio>

#include "common/system_utilities.h"

namespace morvalen::common {

int SystemUtilities::SysGetFileVersion(std::string_view file_name, std::string& version) {
  version.clear();
  try {
    auto found = platform_.versions.Read(file_name);
    // A file without a version resource returns 0 without a log line; only exceptions are logged.
    if (!found) return 0;
    version = found->ToString();
    return 1;
  } catch (const std::exception& e) {
    version.clear();
    LogException("SysGetFileVersion", e, "");
    return 0;
  }
}

bool SystemUtilities::SysGetOSVersion(std::string& version) {
  version.clear();
  try {
    auto os = platform_.system.GetOsVersion();
    if (!os) return false;
    // Only major and minor are kept; for example, 6 and 2 give 6.2.
    version = std::to_string(os->major) + "." + std::to_string(os->minor);
    return true;
  } catch (const std::exception& e) {
    version.clear();
    LogException("SysGetOSVersion", e, "");
    return false;
  }
}

int SystemUtilities::SysGetLocalIP(std::uint16_t index, std::string& address) {
  address.clear();
  try {
    auto addresses = platform_.system.LocalIPv4Addresses();
    if (!addresses) return 0;
    // A loopback address (127.x.x.x) tells the server nothing about the
    // machine: it counts only while the list holds no other.
    const auto loopback = [](const std::string& a) { return a.rfind("127.", 0) == 0; };
    if (!std::all_of(addresses->begin(), addresses->end(), loopback))
      addresses->erase(std::remove_if(addresses->begin(), addresses->end(), loopback), addresses->end());
    // The index is 1-based; 0 or any index past the end leaves the text empty yet still returns 1.
    if (index >= 1 && index <= addresses->size()) address = (*addresses)[index - 1];
    return 1;
  } catch (const std::exception& e) {
    address.clear();
    LogException("SysGetLocalIP", e, "");
    return 0;
  }
}

bool SystemUtilities::SysGetVolumeInfo(std::string_view drive_root, std::string& serial) {
  // The serial starts as N, so every return that finds no volume reports that marker.
  serial = "N";
  try {
    std::optional<std::uint32_t> found;
    if (!drive_root.empty()) {
      found = platform_.system.VolumeSerial(drive_root);
    } else {
      found = platform_.system.VolumeSerial("C:\\");
      if (!found) found = platform_.system.VolumeSerial("D:\\");
    }
    if (!found) return false;
    char text[9];
    // %08X pads to eight upper-case hex digits (0xE gives 0000000E), and the nine-byte buffer
    // holds them plus the terminator.
    std::snprintf(text, sizeof(text), "%08X", static_cast<unsigned>(*found));
    serial = text;
    return true;
  } catch (const std::exception& e) {
    serial = "N";
    LogException("SysGetVolumeInfo", e, "");
    return false;
  }
}

}  // namespace morvalen::common
