#pragma once
#include "platform/library_loader.h"

namespace morvalen::platform {

// LoadLibrary with the standard search order (program folder first, then the
// system folders and the path).
class Win32LibraryLoader final : public LibraryLoader {
 public:
  std::unique_ptr<LoadedLibrary> Load(std::string_view name) override;
};

}  // namespace morvalen::platform
