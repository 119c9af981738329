#pragma once
// A stand-in cipher library for tests: the "cipher text" is the Base64 of the
// plain text followed by "#". Decryption fails on anything that is not such a
// text (an empty one included); failing() makes every call fail.
#include <cstring>

#include "approval/cipher_library.h"
#include "common/value_encoding.h"

namespace morvalen::approval::testing {

class FakeCipher final : public CipherLibrary {
 public:
  int KrypelEncrypt(const char* input, int length, char* output) override {
    if (failing) return -2;
    std::string text = common::EncodeBase64(std::string_view(input, static_cast<size_t>(length))) + "#";
    if (text.size() > kCipherBufferSize) return -3;
    std::memcpy(output, text.data(), text.size());
    return 0;
  }
  int KrypelDecrypt(const char* input, int length, char* output) override {
    if (failing) return -2;
    auto plain = common::DecodeBase64(std::string_view(input, static_cast<size_t>(length)));
    if (!plain || plain->empty() || plain->size() > kCipherBufferSize) return -4;
    std::memcpy(output, plain->data(), plain->size());
    if (plain->size() < kCipherBufferSize) output[plain->size()] = '\0';
    return 0;
  }

  bool failing = false;
};

}  // namespace morvalen::approval::testing
