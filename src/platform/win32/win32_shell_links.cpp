/*
 * Looks up shell folder paths and writes shortcut files. A shortcut is a shell link object, filled
 * in through IShellLinkW and written through its IPersistFile interface, all inside one COM scope;
 * texts are converted from the ANSI code page.
 */
#include "platform/win32/win32_shell_links.h"

#include <windows.h>

#include <shlobj.h>
#include <shobjidl.h>

#include "platform/win32/com_scope.h"
#include "platform/win32/unique_resource.h"
#include "platform/win32/wide_text.h"

namespace morvalen::platform {

std::optional<std::string> Win32ShellLinks::SpecialFolderPath(int folder) const {
  wchar_t path[MAX_PATH + 1] = {};
  // A failed call or an empty path gives nullopt; SHGFP_TYPE_CURRENT asks for the folder's present
  // location.
  if (FAILED(::SHGetFolderPathW(nullptr, folder, nullptr, SHGFP_TYPE_CURRENT, path)) || path[0] == L'\0')
    return std::nullopt;
  return win32::WideToAnsi(path);
}

bool Win32ShellLinks::SaveLink(const ShellLink& link, std::string_view path) {
  // Declared before the interface pointers, so the scope ends only after they go out of scope.
  win32::ComScope com;
  IShellLinkW* raw_link = nullptr;
  if (FAILED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(&raw_link))))
    return false;
  win32::ComPtr<IShellLinkW> shell_link(raw_link);
  // Empty fields keep the link object's defaults. The setters' results are not checked, so only
  // creation, the interface query and Save decide the result.
  if (!link.arguments.empty()) shell_link.get()->SetArguments(win32::AnsiToWide(link.arguments).c_str());
  if (!link.target.empty()) shell_link.get()->SetPath(win32::AnsiToWide(link.target).c_str());
  if (!link.working_directory.empty())
    shell_link.get()->SetWorkingDirectory(win32::AnsiToWide(link.working_directory).c_str());
  if (!link.description.empty()) shell_link.get()->SetDescription(win32::AnsiToWide(link.description).c_str());
  IPersistFile* raw_file = nullptr;
  if (FAILED(shell_link.get()->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&raw_file)))) return false;
  win32::ComPtr<IPersistFile> file(raw_file);
  // TRUE makes the saved file the link's current file.
  return SUCCEEDED(file.get()->Save(win32::AnsiToWide(path).c_str(), TRUE));
}

}  // namespace morvalen::platform
