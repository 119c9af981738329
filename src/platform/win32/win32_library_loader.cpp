/*
 * Loads a library by its ANSI name, converted to wide, and keeps the module handle in a
 * UniqueModule owned by the returned object. Symbol looks up an export by name and returns null
 * when it is missing.
 */
#include "platform/win32/win32_library_loader.h"

#include <string>

#include "platform/win32/unique_resource.h"
#include "platform/win32/wide_text.h"

namespace morvalen::platform {
namespace {

class Win32Library final : public LoadedLibrary {
 public:
  explicit Win32Library(win32::UniqueModule module) : module_(std::move(module)) {}
  void* Symbol(std::string_view name) const override {
    // The name is copied into a std::string because GetProcAddress needs a null-terminated string,
    // which a string_view does not promise.
    return reinterpret_cast<void*>(::GetProcAddress(module_.get(), std::string(name).c_str()));
  }

 private:
  win32::UniqueModule module_;
};

}  // namespace

std::unique_ptr<LoadedLibrary> Win32LibraryLoader::Load(std::string_view name) {
  win32::UniqueModule module(::LoadLibraryW(win32::AnsiToWide(name).c_str()));
  if (!module) return nullptr;
  return std::make_unique<Win32Library>(std::move(module));
}

}  // namespace morvalen::platform
