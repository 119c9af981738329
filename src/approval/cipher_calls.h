#pragma once
// The terminal's two calls into the cipher library, with the buffer handling
// its contract asks for.
#include <optional>
#include <string>
#include <string_view>

#include "approval/cipher_library.h"

namespace morvalen::approval {

// The cipher text of a plain frame: the output buffer without blanks at either
// end and without its last character (the library's terminator). nullopt when
// the library reports a failure or gives no text.
std::optional<std::string> EncryptFrame(CipherLibrary& cipher, std::string_view frame);
// The plain frame of a cipher text: the output buffer up to the first NUL.
// nullopt when the library reports a failure (wrong key, damaged or foreign text).
std::optional<std::string> DecryptFrame(CipherLibrary& cipher, std::string_view cipher_text);

}  // namespace morvalen::approval
