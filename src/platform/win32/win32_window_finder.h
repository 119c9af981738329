/*
 * Declares the Win32 top-level window search by class name or by title.
 */
#pragma once
#include "platform/window_finder.h"

namespace morvalen::platform {

class Win32WindowFinder final : public WindowFinder {
 public:
  WindowHandle FindByClass(std::string_view class_name) const override;
  WindowHandle FindByTitle(std::string_view title) const override;
};

}  // namespace morvalen::platform
