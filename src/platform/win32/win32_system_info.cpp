#include "platform/win32/win32_system_info.h"

#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include <memory>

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

struct AddrInfoDeleter {
  void operator()(addrinfo* info) const { ::freeaddrinfo(info); }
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
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(host, nullptr, &hints, &found) != 0) return std::nullopt;
  std::unique_ptr<addrinfo, AddrInfoDeleter> list(found);
  std::vector<std::string> addresses;
  for (const addrinfo* each = found; each; each = each->ai_next) {
    char text[INET_ADDRSTRLEN] = {};
    const auto* address = reinterpret_cast<const sockaddr_in*>(each->ai_addr);
    if (::inet_ntop(AF_INET, &address->sin_addr, text, sizeof(text))) addresses.emplace_back(text);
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
