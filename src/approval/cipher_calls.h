#pragma once
// The terminal's two calls into the cipher library, with the buffer handling
// its contract asks for.
#include <optional>
#include <string>
#include <string_view>

#include "approval/cipher_library.h"

namespace morvalen::approval {

// Libraries differ in what they return, so only the output buffer counts: a
// buffer the library left blank is a failure.
//
// The cipher text of a plain frame: the output buffer without blanks at either
// end and without its terminating character (any character, a NUL included).
// nullopt when no cipher text was written.
std::optional<std::string> EncryptFrame(CipherLibrary& cipher, std::string_view frame);
// The plain frame of a cipher text: the output buffer up to its first NUL, or
// without the buffer's blanks behind it when the library writes no NUL.
// nullopt when nothing was written (wrong key, damaged or foreign text).
std::optional<std::string> DecryptFrame(CipherLibrary& cipher, std::string_view cipher_text);

struct DecryptedFrame {
  std::string text;  // as DecryptFrame gives it
  // The library wrote no NUL: the blanks the text lost at its end cannot be
  // told from the buffer's own, so fields there are blank, not missing.
  bool open_ended = false;
};
std::optional<DecryptedFrame> DecryptFrameMarked(CipherLibrary& cipher, std::string_view cipher_text);

}  // namespace morvalen::approval
