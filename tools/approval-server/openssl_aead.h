#pragma once
// AES-256-GCM and random nonces from OpenSSL's libcrypto: the simulator's side
// of the terminal's cipher text format.
#include "approval/krypel/krypel_format.h"

namespace morvalen::tools {

class OpenSslAead final : public krypel::Aead {
 public:
  std::optional<std::string> Seal(const krypel::Key& key, const krypel::Nonce& nonce,
                                  std::string_view plain) const override;
  std::optional<std::string> Open(const krypel::Key& key, const krypel::Nonce& nonce,
                                  std::string_view sealed) const override;
};

std::optional<krypel::Nonce> RandomNonce();

}  // namespace morvalen::tools
