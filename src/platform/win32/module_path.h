#pragma once
// Where the running program lies: its own path, and files beside it.
#include <string>
#include <string_view>

namespace morvalen::platform::win32 {

// The full path of the program file (ANSI code page).
std::string ProgramPath();
// The ANSI path of `name` in the program's folder.
std::string BesideProgram(std::string_view name);

}  // namespace morvalen::platform::win32
