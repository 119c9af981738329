/*
 * Loads shared libraries with dlopen and wraps each handle in a PosixLibrary, which finds symbols
 * with dlsym and closes the handle when destroyed.
 */
#include "platform/posix/posix_library_loader.h"

#include <dlfcn.h>

#include <string>

namespace morvalen::platform {
namespace {

class PosixLibrary final : public LoadedLibrary {
 public:
  explicit PosixLibrary(void* handle) : handle_(handle) {}
  PosixLibrary(const PosixLibrary&) = delete;
  PosixLibrary& operator=(const PosixLibrary&) = delete;
  ~PosixLibrary() override { ::dlclose(handle_); }
  void* Symbol(std::string_view name) const override { return ::dlsym(handle_, std::string(name).c_str()); }

 private:
  void* handle_;
};

}  // namespace

std::unique_ptr<LoadedLibrary> PosixLibraryLoader::Load(std::string_view name) {
  // RTLD_NOW resolves every symbol now, so unresolved ones fail the load; RTLD_LOCAL keeps the
  // library's symbols out of later loads' lookups.
  void* handle = ::dlopen(std::string(name).c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) return nullptr;
  return std::make_unique<PosixLibrary>(handle);
}

}  // namespace morvalen::platform
