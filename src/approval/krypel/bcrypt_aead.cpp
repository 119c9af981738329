/*
 * Seals and opens AES-GCM messages in the Krypel layout with the Windows CNG, and draws random
 * nonces. Each Seal or Open opens its own AES provider, switches it to GCM chaining and builds a
 * key object from the raw key bytes. Both handles sit in owning wrappers whose traits close them,
 * so none outlives the call. Seal returns the cipher bytes followed by the 16-byte tag. Open
 * expects that same layout back and fails when the tag does not verify.
 */
#include "approval/krypel/bcrypt_aead.h"

#include <windows.h>
#include <bcrypt.h>

#include "platform/win32/unique_resource.h"

namespace morvalen::krypel {
namespace {

// NTSTATUS success and informational codes are non-negative, while warnings and errors have the
// top bit set and so compare below zero.
bool Ok(NTSTATUS status) { return status >= 0; }

struct AlgorithmTraits {
  using Handle = BCRYPT_ALG_HANDLE;
  static Handle Invalid() { return nullptr; }
  static void Close(Handle h) { ::BCryptCloseAlgorithmProvider(h, 0); }
};
struct KeyTraits {
  using Handle = BCRYPT_KEY_HANDLE;
  static Handle Invalid() { return nullptr; }
  static void Close(Handle h) { ::BCryptDestroyKey(h); }
};
using UniqueAlgorithm = platform::win32::UniqueResource<AlgorithmTraits>;
using UniqueKey = platform::win32::UniqueResource<KeyTraits>;

// A GCM key object for `key` (and the provider it belongs to), or false.
bool OpenKey(const Key& key, UniqueAlgorithm& algorithm, UniqueKey& handle) {
  BCRYPT_ALG_HANDLE a = nullptr;
  // The provider is stored in its owner before the next steps can fail, so an early false still
  // leaves it with the caller's wrapper to close.
  if (!Ok(::BCryptOpenAlgorithmProvider(&a, BCRYPT_AES_ALGORITHM, nullptr, 0))) return false;
  algorithm.reset(a);
  // The property value is the wide string itself, and its byte count comes from sizeof of the
  // literal, which counts its terminating NUL.
  auto mode = reinterpret_cast<PUCHAR>(const_cast<wchar_t*>(BCRYPT_CHAIN_MODE_GCM));
  if (!Ok(::BCryptSetProperty(a, BCRYPT_CHAINING_MODE, mode, sizeof(BCRYPT_CHAIN_MODE_GCM), 0))) return false;
  BCRYPT_KEY_HANDLE k = nullptr;
  // The key length picks the AES variant, so a 32-byte Key gives AES-256.
  if (!Ok(::BCryptGenerateSymmetricKey(a, &k, nullptr, 0, const_cast<PUCHAR>(key.data()),
                                       static_cast<ULONG>(key.size()), 0)))
    return false;
  handle.reset(k);
  return true;
}

// The mode info points into nonce and tag rather than copying them, so both must stay alive until
// the encrypt or decrypt call returns.
BCRYPT_AUTHENTICATED_CIPHER_MODE_INFO GcmInfo(const Nonce& nonce, std::uint8_t* tag) {
  BCRYPT_AUTHENTICATED_CIPHER_MODE_INFO info;
  BCRYPT_INIT_AUTH_MODE_INFO(info);
  info.pbNonce = const_cast<PUCHAR>(nonce.data());
  info.cbNonce = static_cast<ULONG>(nonce.size());
  info.pbTag = tag;
  info.cbTag = static_cast<ULONG>(kTagSize);
  return info;
}

PUCHAR Bytes(std::string_view text) { return reinterpret_cast<PUCHAR>(const_cast<char*>(text.data())); }

}  // namespace

std::optional<std::string> BCryptAead::Seal(const Key& key, const Nonce& nonce, std::string_view plain) const {
  UniqueAlgorithm algorithm;
  UniqueKey handle;
  if (!OpenKey(key, algorithm, handle)) return std::nullopt;
  std::uint8_t tag[kTagSize];
  auto info = GcmInfo(nonce, tag);
  // GCM adds no padding, so the cipher bytes are as long as the plain text. For example, 32 plain
  // bytes give 32 cipher bytes, and with the 16-byte tag 48 in all.
  std::string out(plain.size(), '\0');
  ULONG written = 0;
  if (!Ok(::BCryptEncrypt(handle.get(), Bytes(plain), static_cast<ULONG>(plain.size()), &info, nullptr, 0,
                          reinterpret_cast<PUCHAR>(out.data()), static_cast<ULONG>(out.size()), &written, 0)))
    return std::nullopt;
  out.resize(written);
  out.append(reinterpret_cast<const char*>(tag), kTagSize);
  return out;
}

std::optional<std::string> BCryptAead::Open(const Key& key, const Nonce& nonce, std::string_view sealed) const {
  // Fewer bytes than the tag size cannot even hold a tag.
  if (sealed.size() < kTagSize) return std::nullopt;
  UniqueAlgorithm algorithm;
  UniqueKey handle;
  if (!OpenKey(key, algorithm, handle)) return std::nullopt;
  std::string_view cipher = sealed.substr(0, sealed.size() - kTagSize);
  // The tag is copied into a mutable string because the mode info takes a non-const pointer. For
  // example, 48 sealed bytes split into 32 cipher bytes and the last 16 as tag.
  std::string tag(sealed.substr(cipher.size()));
  auto info = GcmInfo(nonce, reinterpret_cast<std::uint8_t*>(tag.data()));
  std::string out(cipher.size(), '\0');
  ULONG written = 0;
  // A tag that does not match the key, nonce and cipher bytes makes this call fail, which becomes
  // nullopt.
  if (!Ok(::BCryptDecrypt(handle.get(), Bytes(cipher), static_cast<ULONG>(cipher.size()), &info, nullptr, 0,
                          reinterpret_cast<PUCHAR>(out.data()), static_cast<ULONG>(out.size()), &written, 0)))
    return std::nullopt;
  out.resize(written);
  return out;
}

std::optional<Nonce> RandomNonce() {
  Nonce nonce;
  // No algorithm handle is passed; the flag selects the system's preferred generator instead.
  if (!Ok(::BCryptGenRandom(nullptr, nonce.data(), static_cast<ULONG>(nonce.size()),
                            BCRYPT_USE_SYSTEM_PREFERRED_RNG)))
    return std::nullopt;
  return nonce;
}

}  // namespace morvalen::krypel
