/*
 * Builds and reads the Krypel cipher text and fills the library's output buffer from it. SealText
 * and OpenText wrap an Aead with the nonce prefix and Base64. WriteEncrypted and WriteDecrypted
 * check every size before they copy, so a failure leaves the output untouched. ParseKey turns the
 * key file's hex digits into a Key.
 */
#include "approval/krypel/krypel_format.h"

#include <algorithm>
#include <cstring>

#include "common/value_encoding.h"

namespace morvalen::krypel {
namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<std::string> SealText(const Aead& aead, const Key& key, const Nonce& nonce, std::string_view plain) {
  std::optional<std::string> sealed = aead.Seal(key, nonce, plain);
  if (!sealed) return std::nullopt;
  // For example, a 32-byte plain text seals to 48 bytes; with the 12-byte nonce in front that
  // makes 60 raw bytes, which Base64 writes as 80 characters.
  std::string raw(reinterpret_cast<const char*>(nonce.data()), nonce.size());
  raw += *sealed;
  return common::EncodeBase64(raw);
}

std::optional<std::string> OpenText(const Aead& aead, const Key& key, std::string_view text) {
  // Only one terminator is dropped, matching the single one WriteEncrypted writes.
  if (!text.empty() && text.back() == kTerminator) text.remove_suffix(1);
  std::optional<std::string> raw = common::DecodeBase64(text);
  // 28 bytes are the nonce and tag of an empty plain text, so anything shorter cannot be a cipher
  // text.
  if (!raw || raw->size() < kNonceSize + kTagSize) return std::nullopt;
  Nonce nonce;
  std::copy_n(raw->begin(), kNonceSize, nonce.begin());
  return aead.Open(key, nonce, std::string_view(*raw).substr(kNonceSize));
}

KrypelResult WriteEncrypted(const Aead& aead, const Key& key, const Nonce& nonce, std::string_view input,
                            char* output) {
  std::optional<std::string> text = SealText(aead, key, nonce, input);
  if (!text) return kKrypelCipherFailed;
  // The terminator needs a byte too, so the cipher text may be at most 1999 characters.
  if (text->size() + 1 > kOutputBufferSize) return kKrypelTooLong;
  std::memcpy(output, text->data(), text->size());
  output[text->size()] = kTerminator;
  return kKrypelOk;
}

KrypelResult WriteDecrypted(const Aead& aead, const Key& key, std::string_view input, char* output) {
  std::optional<std::string> plain = OpenText(aead, key, input);
  if (!plain) return kKrypelUndecryptable;
  if (plain->size() > kOutputBufferSize) return kKrypelTooLong;
  std::memcpy(output, plain->data(), plain->size());
  // A plain text that fills all 2000 bytes gets no NUL, and the reader then has only the caller's
  // blank fill to go by.
  if (plain->size() < kOutputBufferSize) output[plain->size()] = '\0';
  return kKrypelOk;
}

std::optional<Key> ParseKey(std::string_view hex) {
  while (!hex.empty() && (hex.front() == ' ' || hex.front() == '\t')) hex.remove_prefix(1);
  while (!hex.empty() && (hex.back() == ' ' || hex.back() == '\t' || hex.back() == '\r')) hex.remove_suffix(1);
  // After trimming, the digits must number exactly 64; 63 or 65 fail.
  if (hex.size() != 2 * kKeySize) return std::nullopt;
  Key key;
  for (size_t i = 0; i < kKeySize; ++i) {
    int high = HexDigit(hex[2 * i]), low = HexDigit(hex[2 * i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    // For example, "0A" gives 0*16+10 = 10; upper and lower case digits count alike.
    key[i] = static_cast<std::uint8_t>(high * 16 + low);
  }
  return key;
}

}  // namespace morvalen::krypel
