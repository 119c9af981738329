/*
 * Starts a file or program with the shell's "open" verb, passing the request's arguments quoted
 * into one parameter string.
 */
#include "platform/win32/win32_shell_start.h"

#include <windows.h>

#include <shellapi.h>

#include "platform/win32/wide_text.h"

namespace morvalen::platform {

std::int64_t Win32ShellStart::Open(const ShellStartRequest& request) {
  const std::wstring file = win32::AnsiToWide(request.file);
  const std::wstring parameters = win32::AnsiToWide(QuoteArguments(request.arguments));
  const std::wstring directory = win32::AnsiToWide(request.directory);
  // Empty parameters and an empty directory are passed as null, so the shell uses no parameters
  // and its own default directory.
  HINSTANCE result = ::ShellExecuteW(reinterpret_cast<HWND>(request.owner), L"open", file.c_str(),
                                     parameters.empty() ? nullptr : parameters.c_str(),
                                     directory.empty() ? nullptr : directory.c_str(), SW_SHOWNORMAL);
  // The HINSTANCE is only a status: above 32 means success, lower values are error numbers.
  return static_cast<std::int64_t>(reinterpret_cast<INT_PTR>(result));
}

}  // namespace morvalen::platform
