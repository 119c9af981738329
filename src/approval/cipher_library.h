#pragma once
// The terminal's cipher library, as the two C entry points it exports. Both
// read `length` bytes of `input` and write into `output`, a buffer of
// kCipherBufferSize bytes that the caller has filled with blanks. What they
// return differs between libraries and is not relied on.
//
// KrypelEncrypt writes printable cipher text from the first byte on, without
// blanks at either end, followed by exactly one terminating character.
// KrypelDecrypt writes the plain text from the first byte on.
namespace morvalen::approval {

inline constexpr int kCipherBufferSize = 2000;

class CipherLibrary {
 public:
  virtual ~CipherLibrary() = default;
  virtual int KrypelEncrypt(const char* input, int length, char* output) = 0;
  virtual int KrypelDecrypt(const char* input, int length, char* output) = 0;
};

}  // namespace morvalen::approval
