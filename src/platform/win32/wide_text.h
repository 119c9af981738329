#pragma once
// ANSI code-page texts <-> the UTF-16 texts of the Win32 API. Used only at the
// Win32 boundary; the core keeps ANSI bytes.
#include <string>
#include <string_view>

namespace morvalen::platform::win32 {

std::wstring AnsiToWide(std::string_view ansi);
std::string WideToAnsi(std::wstring_view wide);
std::wstring Utf8ToWide(std::string_view utf8);
std::string WideToUtf8(std::wstring_view wide);

}  // namespace morvalen::platform::win32
