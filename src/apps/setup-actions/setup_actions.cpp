// MorvalenSetup.dll: the custom actions of Morvalen.msi. The package carries
// the library in its Binary table; it is never installed.
//
//   InspectInstallation  immediate, before CostFinalize (install, upgrade and
//                        removal alike). Looks at what the PC already holds
//                        and sets the properties the package's folders and
//                        conditions use:
//                          PublicDesktopFolder      the all-users desktop, found as
//                                                   Tollex finds it for its shortcut
//                          MorvalenNewUpdateConfig  "1": no UpdateConfig.ini yet
//                          MorvalenNewVardoSetting  "1": no Vardo_setting.ini yet
//                          MorvalenLogonStart       "1": the package writes the logon start value
//                          WriteServerSetting       the data of the action below
//                        A malformed UPDATESERVER fails the installation here,
//                        before anything is changed.
//   WriteServerSetting   deferred, after InstallFiles, only when the package has
//                        just installed its default UpdateConfig.ini and
//                        UPDATESERVER was given: stores the update server's
//                        address and port there as the server settings panel
//                        would (SI, SP).
//
// Each entry point catches everything: nothing may cross into the installer.
#include <windows.h>

#include <msi.h>
#include <msiquery.h>

#include <optional>
#include <string>

#include "approval/terminal_settings.h"
#include "common/ini_file.h"
#include "common/managed_programs.h"
#include "common/package_settings.h"
#include "platform/shell_links.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/win32_file_system.h"
#include "platform/win32/win32_shell_links.h"

namespace {

using morvalen::common::IniDocument;
using morvalen::platform::win32::AnsiToWide;
using morvalen::platform::win32::Utf8ToWide;
using morvalen::platform::win32::WideToUtf8;

const std::string kUpdateConfig =
    std::string(morvalen::common::kUpdateFolder) + std::string(morvalen::common::kConfigFileName);
const std::string kVardoSetting(morvalen::approval::kSettingsFile);

std::wstring Property(MSIHANDLE install, const wchar_t* name) {
  DWORD size = 0;
  wchar_t none[1] = L"";
  if (::MsiGetPropertyW(install, name, none, &size) != ERROR_MORE_DATA) return L"";
  std::wstring value(size + 1, L'\0');
  size = static_cast<DWORD>(value.size());
  if (::MsiGetPropertyW(install, name, value.data(), &size) != ERROR_SUCCESS) return L"";
  value.resize(size);
  return value;
}

bool SetProperty(MSIHANDLE install, const wchar_t* name, const std::wstring& value) {
  return ::MsiSetPropertyW(install, name, value.c_str()) == ERROR_SUCCESS;
}

// One line in the installer's log; an error is also shown when there is a user interface.
void Say(MSIHANDLE install, INSTALLMESSAGE kind, const std::wstring& text) {
  PMSIHANDLE record = ::MsiCreateRecord(1);
  // The text goes in a field, so brackets in it are not read as properties.
  ::MsiRecordSetStringW(record, 0, L"[1]");
  ::MsiRecordSetStringW(record, 1, text.c_str());
  ::MsiProcessMessage(install, INSTALLMESSAGE(kind | (kind == INSTALLMESSAGE_ERROR ? MB_OK : 0)), record);
}

// The server address to store, or nullopt after saying why it cannot be.
std::optional<morvalen::common::StoredServerAddress> ServerAddress(MSIHANDLE install, const std::wstring& text) {
  std::string error;
  auto stored = morvalen::common::ParseServerAddress(WideToUtf8(text), error);
  if (!stored) Say(install, INSTALLMESSAGE_ERROR, L"UPDATESERVER=" + text + L": " + Utf8ToWide(error));
  return stored;
}

std::optional<IniDocument> InstalledSettings(const morvalen::platform::FileSystem& files, const std::string& path) {
  auto bytes = files.ReadFile(path);
  if (!bytes) return std::nullopt;
  return IniDocument(std::move(*bytes));
}

UINT Inspect(MSIHANDLE install) {
  morvalen::platform::Win32FileSystem files;
  const bool removing = Property(install, L"REMOVE") == L"ALL";
  const std::wstring server = Property(install, L"UPDATESERVER");
  if (!removing && !server.empty() && !ServerAddress(install, server)) return ERROR_INSTALL_FAILURE;

  const auto desktop = morvalen::platform::Win32ShellLinks().SpecialFolderPath(morvalen::platform::kFolderCommonDesktop);
  if (!desktop) {
    Say(install, INSTALLMESSAGE_ERROR, L"The all-users desktop folder is not known to this system.");
    return ERROR_INSTALL_FAILURE;
  }
  SetProperty(install, L"PublicDesktopFolder", AnsiToWide(*desktop) + L"\\");

  const bool new_config = !files.FileExists(kUpdateConfig);
  SetProperty(install, L"MorvalenNewUpdateConfig", new_config ? L"1" : L"");
  SetProperty(install, L"MorvalenNewVardoSetting", files.FileExists(kVardoSetting) ? L"" : L"1");
  // Settings that cannot be read give the programs their defaults, which do
  // not keep a logon start either.
  const std::optional<IniDocument> settings = InstalledSettings(files, kUpdateConfig);
  const bool logon_start = new_config ? morvalen::common::PackageWritesLogonStart(nullptr)
                                      : settings && morvalen::common::PackageWritesLogonStart(&*settings);
  SetProperty(install, L"MorvalenLogonStart", logon_start ? L"1" : L"");
  SetProperty(install, L"WriteServerSetting", new_config && !removing ? server : L"");
  if (!removing && !server.empty() && !new_config)
    Say(install, INSTALLMESSAGE_INFO,
        L"UPDATESERVER is not written: " + AnsiToWide(kUpdateConfig) + L" exists and is kept as it is.");
  return ERROR_SUCCESS;
}

UINT WriteServer(MSIHANDLE install) {
  const auto stored = ServerAddress(install, Property(install, L"CustomActionData"));
  if (!stored) return ERROR_INSTALL_FAILURE;
  morvalen::platform::Win32FileSystem files;
  using morvalen::common::IniStatus;
  using morvalen::common::WriteIniValue;
  if (WriteIniValue(files, kUpdateConfig, "UpdateInfo", "SI", stored->SI) != IniStatus::kOk ||
      (!stored->SP.empty() && WriteIniValue(files, kUpdateConfig, "UpdateInfo", "SP", stored->SP) != IniStatus::kOk)) {
    Say(install, INSTALLMESSAGE_ERROR, L"Cannot write the update server into " + AnsiToWide(kUpdateConfig) + L".");
    return ERROR_INSTALL_FAILURE;
  }
  return ERROR_SUCCESS;
}

template <typename Action>
UINT Guarded(MSIHANDLE install, Action action) {
  try {
    return action(install);
  } catch (const std::exception& e) {
    Say(install, INSTALLMESSAGE_ERROR, L"Unexpected failure: " + Utf8ToWide(e.what()));
  } catch (...) {
    Say(install, INSTALLMESSAGE_ERROR, L"Unexpected failure.");
  }
  return ERROR_INSTALL_FAILURE;
}

}  // namespace

extern "C" __declspec(dllexport) UINT __stdcall InspectInstallation(MSIHANDLE install) {
  return Guarded(install, Inspect);
}

extern "C" __declspec(dllexport) UINT __stdcall WriteServerSetting(MSIHANDLE install) {
  return Guarded(install, WriteServer);
}
