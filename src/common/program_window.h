#pragma once
// Finding a managed program's top-level window: by its title for the kiosk
// program (code 4), by its window class for every other program.
#include <string_view>

#include "platform/window_finder.h"

namespace morvalen::common {

inline constexpr int kProgramFoundByTitle = 4;

inline platform::WindowHandle FindProgramWindow(const platform::WindowFinder& windows, int program_code,
                                                std::string_view window_id) {
  return program_code == kProgramFoundByTitle ? windows.FindByTitle(window_id) : windows.FindByClass(window_id);
}

}  // namespace morvalen::common
