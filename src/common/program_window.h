#pragma once
// Finding a managed program's top-level window: by its title for the
// programs the table marks so (the kiosk), by its window class otherwise.
#include "common/managed_programs.h"
#include "platform/window_finder.h"

namespace morvalen::common {

// 0 when the program is not running or its code has no window identifier.
inline platform::WindowHandle FindProgramWindow(const platform::WindowFinder& windows, int program_code) {
  const std::string_view window = ProgramWindow(program_code);
  if (window.empty()) return 0;
  return ProgramFoundByTitle(program_code) ? windows.FindByTitle(window) : windows.FindByClass(window);
}

}  // namespace morvalen::common
