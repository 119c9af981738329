#include "platform/win32/win32_system_info.h"

#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include <string>

#include "platform/win32/wide_text.h"

namespace morvalen::platform {
namespace {

// Windows Sockets 1.1 for the duration of one query.
class WinsockScope {
 public:
  WinsockScope() : started_(::WSAStartup(MAKEWORD(1, 1), &data_) == 0) {}
  ~WinsockScope() {
    if (started_) ::WSACleanup();
  }
  WinsockScope(const WinsockScope&) = delete;
  WinsockScope& operator=(const WinsockScope&) = delete;
  bool started() const { return started_; }

 private:
  WSADATA data_{};
  bool started_;
};

}  // namespace

// The ANSI call with the extended structure: without a compatibility manifest
// Windows reports the version it shows such programs (6.2 from Windows 8 on),
// which is what the update server has always received.
std::optional<OsVersion> Win32SystemInfo::GetOsVersion() const {
  OSVERSIONINFOEXA info{};
  info.dwOSVersionInfoSize = sizeof(info);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  if (!::GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&info))) return std::nullopt;
#pragma GCC diagnostic pop
  return OsVersion{info.dwMajorVersion, info.dwMinorVersion};
}

std::optional<std::vector<std::string>> Win32SystemInfo::LocalIPv4Addresses() const {
  WinsockScope winsock;
  if (!winsock.started()) return std::nullopt;
  char host[256] = {};
  if (::gethostname(host, sizeof(host)) != 0) return std::nullopt;
  // The host's address list as Windows Sockets 1.1 gives it, in its order
  // (getaddrinfo may list loopback first).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  const hostent* found = ::gethostbyname(host);
#pragma GCC diagnostic pop
  if (found == nullptr || found->h_addrtype != AF_INET || found->h_length != 4) return std::nullopt;
  std::vector<std::string> addresses;
  for (char** each = found->h_addr_list; each && *each; ++each) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(*each);
    addresses.push_back(std::to_string(bytes[0]) + "." + std::to_string(bytes[1]) + "." + std::to_string(bytes[2]) +
                        "." + std::to_string(bytes[3]));
  }
  return addresses;
}

std::optional<std::uint32_t> Win32SystemInfo::VolumeSerial(std::string_view root) const {
  DWORD serial = 0;
  if (!::GetVolumeInformationW(win32::AnsiToWide(root).c_str(), nullptr, 0, &serial, nullptr, nullptr, nullptr, 0))
    return std::nullopt;
  return serial;
}

}  // namespace morvalen::platform
