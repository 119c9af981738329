#include "platform/unavailable_services.h"

namespace morvalen::platform {
namespace {

class NoProcessControl final : public ProcessControl {
 public:
  // Returns at once and ignores the timeout, so the close request never takes effect.
  void RequestClose(WindowHandle, std::chrono::milliseconds) override {}
  bool WindowExists(WindowHandle) const override { return false; }
  // Consistent with WindowExists answering false: there is no window, so there is no owner to end.
  TerminateOutcome TerminateOwner(WindowHandle) override { return TerminateOutcome::kNoProcess; }
};

class NoRegistry final : public Registry {
 public:
  // nullptr is this interface's answer for a key that could not be opened.
  std::unique_ptr<RegistryKey> OpenKey(RegistryHive, std::string_view) override { return nullptr; }
};

class NoSystemInfo final : public SystemInfo {
 public:
  std::optional<OsVersion> GetOsVersion() const override { return std::nullopt; }
  std::optional<std::vector<std::string>> LocalIPv4Addresses() const override { return std::nullopt; }
  std::optional<std::uint32_t> VolumeSerial(std::string_view) const override { return std::nullopt; }
};

class NoOcxRegistrar final : public OcxRegistrar {
 public:
  // A value-initialised result, with every field at its default.
  OcxCallResult CallEntry(std::string_view, std::string_view) override { return {}; }
};

class NoShellLinks final : public ShellLinks {
 public:
  std::optional<std::string> SpecialFolderPath(int) const override { return std::nullopt; }
  bool SaveLink(const ShellLink&, std::string_view) override { return false; }
};

class NoShellStart final : public ShellStart {
 public:
  static constexpr std::int64_t kFileNotFound = 2;  // the shell's answer for a missing file
  std::int64_t Open(const ShellStartRequest&) override { return kFileNotFound; }
};

}  // namespace

ProcessControl& UnavailableProcessControl() {
  // Construction of a function-local static runs once, even if several threads call at the same
  // time, and the object lives until exit. These objects keep no state, so one instance can serve
  // every caller.
  static NoProcessControl service;
  return service;
}
Registry& UnavailableRegistry() {
  static NoRegistry service;
  return service;
}
SystemInfo& UnavailableSystemInfo() {
  static NoSystemInfo service;
  return service;
}
OcxRegistrar& UnavailableOcxRegistrar() {
  static NoOcxRegistrar service;
  return service;
}
ShellLinks& UnavailableShellLinks() {
  static NoShellLinks service;
  return service;
}
ShellStart& UnavailableShellStart() {
  static NoShellStart service;
  return service;
}

}  // namespace morvalen::platform
