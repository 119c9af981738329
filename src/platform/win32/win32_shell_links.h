/*
 * Declares the Win32 adapter for shell folder lookup by number and for saving shortcuts.
 */
#pragma once
#include "platform/shell_links.h"

namespace morvalen::platform {

class Win32ShellLinks final : public ShellLinks {
 public:
  std::optional<std::string> SpecialFolderPath(int folder) const override;
  bool SaveLink(const ShellLink& link, std::string_view path) override;
};

}  // namespace morvalen::platform
