#pragma once
// What a saved shell link holds, read back through the shell: for the
// Windows-side tests of the links the programs and the package create.
#include <windows.h>

#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <optional>
#include <string>

#include "platform/win32/com_scope.h"
#include "platform/win32/unique_resource.h"

namespace morvalen::testing {

struct LinkFields {
  std::wstring target, arguments, working_directory, description;
};

// nullopt when the file is not a link the shell can load.
inline std::optional<LinkFields> ReadShellLink(const std::wstring& path) {
  platform::win32::ComScope com;
  IShellLinkW* raw = nullptr;
  if (FAILED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(&raw))))
    return std::nullopt;
  platform::win32::ComPtr<IShellLinkW> link(raw);
  IPersistFile* raw_file = nullptr;
  link.get()->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&raw_file));
  platform::win32::ComPtr<IPersistFile> file(raw_file);
  if (!file || FAILED(file.get()->Load(path.c_str(), STGM_READ))) return std::nullopt;
  wchar_t target[MAX_PATH] = {}, arguments[MAX_PATH] = {}, folder[MAX_PATH] = {}, description[MAX_PATH] = {};
  link.get()->GetPath(target, MAX_PATH, nullptr, 0);
  link.get()->GetArguments(arguments, MAX_PATH);
  link.get()->GetWorkingDirectory(folder, MAX_PATH);
  link.get()->GetDescription(description, MAX_PATH);
  return LinkFields{target, arguments, folder, description};
}

}  // namespace morvalen::testing
