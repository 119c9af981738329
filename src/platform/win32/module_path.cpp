/*
 * Finds the running program's file by calling GetModuleFileNameW with a null module, and converts
 * the path to ANSI only at the end.
 */
#include "platform/win32/module_path.h"

#include <windows.h>

#include "platform/win32/wide_text.h"

namespace morvalen::platform::win32 {
namespace {

std::wstring ProgramPathWide() {
  std::wstring path(MAX_PATH, L'\0');
  // The buffer is cut to the length the call returns. A longer path comes back cut at MAX_PATH
  // characters.
  path.resize(::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
  return path;
}

}  // namespace

std::string ProgramPath() { return WideToAnsi(ProgramPathWide()); }

std::string BesideProgram(std::string_view name) {
  std::wstring path = ProgramPathWide();
  // Keeps everything up to and including the last backslash. Example: C:\App\run.exe leaves
  // C:\App\.
  path.resize(path.find_last_of(L'\\') + 1);
  return WideToAnsi(path) + std::string(name);
}

}  // namespace morvalen::platform::win32
