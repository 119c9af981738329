/*
 * Implements krypel::Aead with OpenSSL's AES-256-GCM and no associated data: Start prepares a
 * context for either direction, Seal writes the cipher text with the kTagSize tag appended, and
 * Open splits that tag off the end and has OpenSSL verify it. A wrong key or nonce, or any changed
 * byte, makes verification fail, and Open then gives nullopt rather than any plain text.
 * RandomNonce fills a nonce from OpenSSL's random generator. Contexts are owned by a unique_ptr
 * with EVP_CIPHER_CTX_free, so every early return releases them.
 */
#include "openssl_aead.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>

namespace morvalen::tools {
namespace {

using Context = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

const unsigned char* Bytes(std::string_view text) { return reinterpret_cast<const unsigned char*>(text.data()); }
unsigned char* Bytes(std::string& text) { return reinterpret_cast<unsigned char*>(text.data()); }

// A context set up for AES-256-GCM with key and nonce, or null.
Context Start(const krypel::Key& key, const krypel::Nonce& nonce, bool encrypt) {
  Context ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
  // The cipher is chosen first and the nonce length set next, because GCM reads the nonce length
  // when the key and nonce are loaded in the last call.
  if (!ctx || EVP_CipherInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr, encrypt) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(nonce.size()), nullptr) != 1 ||
      EVP_CipherInit_ex(ctx.get(), nullptr, nullptr, key.data(), nonce.data(), encrypt) != 1)
    return Context(nullptr, EVP_CIPHER_CTX_free);
  return ctx;
}

}  // namespace

std::optional<std::string> OpenSslAead::Seal(const krypel::Key& key, const krypel::Nonce& nonce,
                                             std::string_view plain) const {
  Context ctx = Start(key, nonce, true);
  if (!ctx) return std::nullopt;
  // GCM produces as many cipher bytes as plain bytes, so kTagSize extra bytes leave room to write
  // the tag right after them.
  std::string out(plain.size() + krypel::kTagSize, '\0');
  int n = 0, tail = 0;
  if (EVP_EncryptUpdate(ctx.get(), Bytes(out), &n, Bytes(plain), static_cast<int>(plain.size())) != 1 ||
      EVP_EncryptFinal_ex(ctx.get(), Bytes(out) + n, &tail) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, krypel::kTagSize, Bytes(out) + n + tail) != 1)
    return std::nullopt;
  // Trims to the cipher bytes written plus the tag.
  out.resize(static_cast<size_t>(n + tail) + krypel::kTagSize);
  return out;
}

std::optional<std::string> OpenSslAead::Open(const krypel::Key& key, const krypel::Nonce& nonce,
                                             std::string_view sealed) const {
  // Text shorter than a tag cannot hold one and is refused before any context is made.
  if (sealed.size() < krypel::kTagSize) return std::nullopt;
  Context ctx = Start(key, nonce, false);
  if (!ctx) return std::nullopt;
  std::string_view cipher = sealed.substr(0, sealed.size() - krypel::kTagSize);
  std::string tag(sealed.substr(cipher.size()));
  std::string out(cipher.size() + 16, '\0');
  int n = 0, tail = 0;
  if (EVP_DecryptUpdate(ctx.get(), Bytes(out), &n, Bytes(cipher), static_cast<int>(cipher.size())) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, krypel::kTagSize, Bytes(tag)) != 1 ||
      EVP_DecryptFinal_ex(ctx.get(), Bytes(out) + n, &tail) != 1)
    return std::nullopt;
  out.resize(static_cast<size_t>(n + tail));
  return out;
}

std::optional<krypel::Nonce> RandomNonce() {
  krypel::Nonce nonce;
  // nullopt when the random generator cannot supply bytes, so no fixed nonce is used instead.
  if (RAND_bytes(nonce.data(), static_cast<int>(nonce.size())) != 1) return std::nullopt;
  return nonce;
}

}  // namespace morvalen::tools
