#pragma once
#include "platform/library_loader.h"

namespace morvalen::platform {

// dlopen: a name without a slash is searched on the library path.
class PosixLibraryLoader final : public LibraryLoader {
 public:
  std::unique_ptr<LoadedLibrary> Load(std::string_view name) override;
};

}  // namespace morvalen::platform
