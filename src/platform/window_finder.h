#pragma once
// Top-level window search, used to tell whether a managed program is running.
#include <cstdint>
#include <string_view>

namespace morvalen::platform {

using WindowHandle = std::uintptr_t;  // 0 = none

class WindowFinder {
 public:
  virtual ~WindowFinder() = default;
  // Texts are in the ANSI code page; both return 0 when no top-level window matches.
  virtual WindowHandle FindByClass(std::string_view class_name) const = 0;
  virtual WindowHandle FindByTitle(std::string_view title) const = 0;
};

}  // namespace morvalen::platform
