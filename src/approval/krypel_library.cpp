/*
 * Resolves Krypel.dll and its two entry points on the first call and forwards each call to them.
 * Once both are found, later calls reuse them; a failed lookup is tried again at the next call.
 */
#include "approval/krypel_library.h"

namespace morvalen::approval {

bool KrypelLibrary::Load() {
  if (encrypt_ && decrypt_) return true;
  library_ = loader_.Load("Krypel.dll");
  if (!library_) return false;
  encrypt_ = reinterpret_cast<KrypelEntry>(library_->Symbol("KrypelEncrypt"));
  decrypt_ = reinterpret_cast<KrypelEntry>(library_->Symbol("KrypelDecrypt"));
  return encrypt_ && decrypt_;
}

int KrypelLibrary::KrypelEncrypt(const char* input, int length, char* output) {
  return Load() ? encrypt_(input, length, output) : kKrypelLibraryMissing;
}

int KrypelLibrary::KrypelDecrypt(const char* input, int length, char* output) {
  return Load() ? decrypt_(input, length, output) : kKrypelLibraryMissing;
}

}  // namespace morvalen::approval
