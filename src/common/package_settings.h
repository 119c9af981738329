#pragma once
// The decisions of the installation package (Morvalen.msi) about settings:
// how the update server named at installation is stored in a new
// UpdateConfig.ini, and whether the package writes the launcher's logon start
// so that the update programs find it exactly as they would keep it.
#include <optional>
#include <string>
#include <string_view>

#include "common/ini_file.h"

namespace morvalen::common {

// The per-machine "Run" key the package writes the logon start value into
// (below HKEY_LOCAL_MACHINE, in the registry view of the package's programs).
inline constexpr std::string_view kMachineRunKey = R"(SOFTWARE\Microsoft\Windows\CurrentVersion\Run)";

// The stored forms of UpdateConfig.ini's [UpdateInfo] `SI` and `SP`, as the
// server settings panel writes them (EncodeString of the text).
struct StoredServerAddress {
  std::string SI;
  std::string SP;  // empty when no port was named: the programs' default port applies
};

// Reads "HOST" or "HOST:PORT", blanks around it ignored. HOST is a name or an
// IPv4 address of 1 to 253 printable ASCII characters without blanks or ":";
// PORT is a decimal number from 1 to 65535. Anything else gives nullopt and a
// sentence saying what is wrong in `error`.
std::optional<StoredServerAddress> ParseServerAddress(std::string_view text, std::string& error);

// Whether the package writes the logon start value. `installed_settings` is
// the UpdateConfig.ini already on the PC, or nullptr for a new installation,
// which gets the package's default settings: those ask for the value. An
// installed PC's settings decide as the update programs do at start:
// AutoStartRegType 1 and UpdateServiceUsed 1 register the value under the
// configured key paths, so the package writes it only then, and only when one
// of AutoStartRegPath0 and AutoStartRegPath1 names HKEY_LOCAL_MACHINE\kMachineRunKey.
// Otherwise a PC whose service was switched off would be started at logon
// again by every upgrade.
bool PackageWritesLogonStart(const IniDocument* installed_settings);

}  // namespace morvalen::common
