#pragma once
// The cipher library Krypel.dll, loaded by name on first use through the
// library loader port. When it cannot be loaded or lacks an entry point,
// every call fails with kKrypelLibraryMissing.
#include <memory>

#include "approval/cipher_entry.h"
#include "approval/cipher_library.h"
#include "platform/library_loader.h"

namespace morvalen::approval {

inline constexpr int kKrypelLibraryMissing = -100;

class KrypelLibrary final : public CipherLibrary {
 public:
  explicit KrypelLibrary(platform::LibraryLoader& loader) : loader_(loader) {}

  int KrypelEncrypt(const char* input, int length, char* output) override;
  int KrypelDecrypt(const char* input, int length, char* output) override;

 private:
  bool Load();

  platform::LibraryLoader& loader_;
  std::unique_ptr<platform::LoadedLibrary> library_;
  KrypelEntry encrypt_ = nullptr;
  KrypelEntry decrypt_ = nullptr;
};

}  // namespace morvalen::approval
