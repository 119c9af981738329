#pragma once
// The one conversion between the ANSI code page of the data texts (949 on the
// target PCs) and UTF-8. Both builds implement it: Win32 with the system's
// code-page functions, posix with iconv's CP949.
//
// Bytes that do not form a character of the source encoding become '?', so a
// result is always a valid text of the target encoding.
#include <string>
#include <string_view>

namespace morvalen::platform {

std::string AnsiToUtf8(std::string_view ansi);
std::string Utf8ToAnsi(std::string_view utf8);

}  // namespace morvalen::platform
