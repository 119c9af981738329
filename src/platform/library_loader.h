#pragma once
// Loading a code library by name and finding its entry points.
#include <memory>
#include <string_view>

namespace morvalen::platform {

class LoadedLibrary {
 public:
  virtual ~LoadedLibrary() = default;  // unloads the library
  // The address of an exported function; nullptr when it is not exported.
  virtual void* Symbol(std::string_view name) const = 0;
};

class LibraryLoader {
 public:
  virtual ~LibraryLoader() = default;
  // Searches the way the OS searches for a library of that name; nullptr when
  // it cannot be loaded.
  virtual std::unique_ptr<LoadedLibrary> Load(std::string_view name) = 0;
};

}  // namespace morvalen::platform
