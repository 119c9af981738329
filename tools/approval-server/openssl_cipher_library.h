#pragma once
// The terminal's cipher library contract served natively with OpenSSL, so the
// terminal core can talk to the simulator from the native build (tests and
// benchmarks); Krypel.dll is its Windows counterpart.
#include "approval/cipher_library.h"
#include "openssl_aead.h"

namespace morvalen::tools {

class OpenSslCipherLibrary final : public approval::CipherLibrary {
 public:
  explicit OpenSslCipherLibrary(const krypel::Key& key) : key_(key) {}

  int KrypelEncrypt(const char* input, int length, char* output) override {
    std::optional<krypel::Nonce> nonce = RandomNonce();
    if (!nonce) return krypel::kKrypelCipherFailed;
    return krypel::WriteEncrypted(aead_, key_, *nonce, std::string_view(input, static_cast<size_t>(length)), output);
  }
  int KrypelDecrypt(const char* input, int length, char* output) override {
    return krypel::WriteDecrypted(aead_, key_, std::string_view(input, static_cast<size_t>(length)), output);
  }

 private:
  krypel::Key key_;
  OpenSslAead aead_;
};

}  // namespace morvalen::tools
