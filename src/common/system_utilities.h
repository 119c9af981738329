#pragma once
// The operating-system utilities of the update programs. Each operation is
// self-contained: it catches its own errors, logs under "pDefine." + its name
// with the program's window handle, and returns its failure value instead of
// raising. Texts are in the ANSI code page.
#include <cstdint>
#include <string>
#include <string_view>

#include "common/log_writer.h"
#include "common/update_config.h"
#include "platform/platform.h"

namespace morvalen::common {

// The autostart entry of the launcher.
inline constexpr std::string_view kStartProgramValueName = "MorvalenUpdateService";
inline constexpr std::string_view kStartProgramCommandLine = R"(C:\Morvalen\Update\Tollink.exe " " "1" " " " ")";

// The key of a configured autostart path (AutoStartRegPath0/1): the hive it
// names (HKEY_LOCAL_MACHINE before HKEY_CURRENT_USER, cut out wherever it
// stands) goes to `hive`, which stays as it was when the path names none; the
// rest is the key path from the hive's root.
std::string SplitStartKeyPath(std::string_view configured, platform::RegistryHive& hive);

class SystemUtilities {
 public:
  SystemUtilities(platform::Platform platform, LogWriter& log) : platform_(platform), log_(log) {}

  // 1 and "major.minor.release.build" when the file carries a version
  // resource; 0 and an empty text otherwise (missing file included), unlogged.
  int SysGetFileVersion(std::string_view file_name, std::string& version);
  // true and "major.minor"; false and an empty text when the system does not answer.
  bool SysGetOSVersion(std::string& version);
  // 1 and the index-th (1 = first) IPv4 address of the host name, or an empty
  // text when the list is shorter; 0 and an empty text when the host name or
  // its resolution fails.
  int SysGetLocalIP(std::uint16_t index, std::string& address);
  // The volume serial as 8 upper-case hex digits and true; "N" and false when
  // no volume answers. An empty root tries C:\ and then D:\.
  bool SysGetVolumeInfo(std::string_view drive_root, std::string& serial);
  // mode 1 calls the control's DllRegisterServer, any other its
  // DllUnregisterServer. 1 when the entry succeeded, else 0.
  int RegisterOcx(std::string_view file_name, std::uint8_t mode);
  // mode 1 writes, mode 2 removes the autostart value under each of the two
  // configured key paths; other modes do nothing. 1, or 0 after an error,
  // which stops before the next path.
  int RegisterStartProgram(int mode, std::string_view reg_path0, std::string_view reg_path1);
  int RegisterStartProgram(int mode, const UpdateConfig& config) {
    return RegisterStartProgram(mode, config.AutoStartRegPath0, config.AutoStartRegPath1);
  }
  // Asks the window to close and, when it stays, terminates its process.
  // window_id (class or title) is for the log. true, or false after an error.
  bool KillProcess(std::string_view window_id, platform::WindowHandle window);
  // The special folder's path, empty when the shell has none; 1, or 0 after an error.
  int SysGetWindowsPath(int folder, std::string& path);
  // true when the link exists on either desktop or was created on the
  // all-users desktop; the user's desktop is only looked at.
  bool SysCreateDesktopShortcut(std::string_view name, std::string_view arguments, std::string_view target,
                                std::string_view working_directory, std::string_view description);
  // Deletes the link from both desktops where present; true, or false after an error.
  bool SysDeleteDesktopShortcut(std::string_view name);

 private:
  void Log(std::string_view type, std::string_view function, std::string_view message, std::string_view result);
  void LogException(std::string_view function, const std::exception& error, std::string_view suffix);
  std::string LinkPath(int folder, std::string_view name);
  void WriteStartValue(platform::RegistryKey& key, std::string_view configured_path);

  platform::Platform platform_;
  LogWriter& log_;
};

}  // namespace morvalen::common
