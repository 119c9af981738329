#pragma once
// Text for a console window. A console shows what it is given in its own code
// page (949 on the target PCs), so UTF-8 bytes written to it come out
// garbled; wide text written with WriteConsoleW shows in any code page. A
// stream that is no console (a file, a pipe) is left to the caller, whose
// bytes stay UTF-8 there.
#include <cstdio>
#include <string_view>

namespace morvalen::platform::win32 {

// Writes `utf8` to the console behind `stream` as wide text: true. False,
// with nothing written, when `stream` is no console.
bool WriteConsoleText(std::FILE* stream, std::string_view utf8);

}  // namespace morvalen::platform::win32
