#pragma once
// A stand-in cipher library for tests. Its "cipher text" is the Base64 of the
// plain text, "*" and a checksum of the plain text in eight hexadecimal
// digits, followed by the terminator "#": readable in a failing test, and like
// the real library's it verifies, so a cipher text cut short or changed does
// not decrypt. failing makes every call fail; `ending` says how a decrypted
// text ends in the buffer (libraries differ).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "approval/cipher_library.h"
#include "common/value_encoding.h"

namespace morvalen::approval::testing {

class FakeCipher final : public CipherLibrary {
 public:
  // The cipher text of `plain` (without the terminator).
  static std::string Seal(std::string_view plain) { return common::EncodeBase64(plain) + "*" + Checksum(plain); }
  // The plain text of a cipher text; nullopt when it is not one.
  static std::optional<std::string> Open(std::string_view text) {
    size_t star = text.rfind('*');
    if (star == std::string_view::npos) return std::nullopt;
    auto plain = common::DecodeBase64(text.substr(0, star));
    if (!plain || plain->empty() || text.substr(star + 1) != Checksum(*plain)) return std::nullopt;
    return plain;
  }

  int KrypelEncrypt(const char* input, int length, char* output) override {
    if (failing) return -2;
    std::string text = Seal(std::string_view(input, static_cast<size_t>(length))) + "#";
    if (text.size() > kCipherBufferSize) return -3;
    std::memcpy(output, text.data(), text.size());
    return 0;
  }
  int KrypelDecrypt(const char* input, int length, char* output) override {
    if (failing) return -2;
    auto plain = Open(std::string_view(input, static_cast<size_t>(length)));
    if (!plain || plain->size() > kCipherBufferSize) return -4;
    std::memcpy(output, plain->data(), plain->size());
    const size_t buffer = static_cast<size_t>(kCipherBufferSize);
    size_t end = plain->size();
    if (ending == Ending::kBlanksThenNul) end = std::max(end, buffer / 2);
    if (ending != Ending::kNone && end < buffer) output[end] = '\0';
    return 0;
  }

  enum class Ending {
    kNul,            // a NUL right behind the text
    kNone,           // nothing: the buffer's blanks follow
    kBlanksThenNul,  // the buffer's blanks up to its middle, then a NUL
  };
  bool failing = false;
  Ending ending = Ending::kNul;

 private:
  static std::string Checksum(std::string_view text) {
    std::uint32_t hash = 2166136261u;  // FNV-1a
    for (char c : text) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    char hex[9];
    std::snprintf(hex, sizeof hex, "%08x", hash);
    return hex;
  }
};

}  // namespace morvalen::approval::testing
