#pragma once
// Top-level windows of the native build: a list that a test or tool fills.
#include <string>
#include <vector>

#include "platform/window_finder.h"

namespace morvalen::platform {

class MemoryWindows final : public WindowFinder {
 public:
  struct Window {
    WindowHandle handle;
    std::string class_name;  // ANSI code page
    std::string title;       // ANSI code page
  };

  // Adds a window and returns its handle (never 0).
  WindowHandle Add(std::string class_name, std::string title);
  void Remove(WindowHandle handle);
  const std::vector<Window>& windows() const { return windows_; }

  WindowHandle FindByClass(std::string_view class_name) const override;
  WindowHandle FindByTitle(std::string_view title) const override;

 private:
  std::vector<Window> windows_;
  WindowHandle next_ = 0x10010;
};

}  // namespace morvalen::platform
