#pragma once
// AES-256-GCM and random nonces from the Windows CNG.
#include "approval/krypel/krypel_format.h"

namespace morvalen::krypel {

class BCryptAead final : public Aead {
 public:
  std::optional<std::string> Seal(const Key& key, const Nonce& nonce, std::string_view plain) const override;
  std::optional<std::string> Open(const Key& key, const Nonce& nonce, std::string_view sealed) const override;
};

// A fresh nonce from the system's preferred random generator; nullopt when it fails.
std::optional<Nonce> RandomNonce();

}  // namespace morvalen::krypel
