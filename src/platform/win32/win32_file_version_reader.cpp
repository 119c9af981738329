/*
 * Reads a file's version through its version resource. It asks for the size of the version data,
 * loads the whole block, looks up the root VS_FIXEDFILEINFO, and splits the two 32-bit
 * file-version words into four 16-bit parts; every failure gives nullopt.
 */
#include "platform/win32/win32_file_version_reader.h"

#include <windows.h>

#include <vector>

#include "platform/win32/wide_text.h"

namespace morvalen::platform {

std::optional<FileVersion> Win32FileVersionReader::Read(std::string_view path) const {
  const std::wstring file = win32::AnsiToWide(path);
  DWORD ignored = 0;
  const DWORD size = ::GetFileVersionInfoSizeW(file.c_str(), &ignored);
  if (size == 0) return std::nullopt;
  std::vector<unsigned char> block(size);
  if (!::GetFileVersionInfoW(file.c_str(), 0, size, block.data())) return std::nullopt;
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT fixed_size = 0;
  if (!::VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &fixed_size) || !fixed ||
      fixed_size < sizeof(VS_FIXEDFILEINFO))
    return std::nullopt;
  // Example: dwFileVersionMS 0x00020005 and dwFileVersionLS 0x0003000A give 2, 5, 3, 10.
  return FileVersion{HIWORD(fixed->dwFileVersionMS), LOWORD(fixed->dwFileVersionMS),
                     HIWORD(fixed->dwFileVersionLS), LOWORD(fixed->dwFileVersionLS)};
}

}  // namespace morvalen::platform
