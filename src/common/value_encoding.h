#pragma once
// Base64 (RFC 4648, "=" padding, no line breaks) and the reversible encoding
// of the stored server settings.
#include <optional>
#include <string>
#include <string_view>

namespace morvalen::common {

class LogWriter;

enum class Base64Mode {
  kStrict,   // length a multiple of four, padding exactly where it belongs
  kLenient,  // a short last group is decoded as far as it goes
};

std::string EncodeBase64(std::string_view bytes);
// nullopt when the text is not Base64: a character outside the alphabet, data
// after "=", or (strict) a wrong length or padding.
std::optional<std::string> DecodeBase64(std::string_view text, Base64Mode mode = Base64Mode::kStrict);

// Base64 of the UTF-8 form of an ANSI text. On failure logs "E1" with handle 0
// and returns the input unchanged.
std::string EncodeString(LogWriter& log, std::string_view text);
// Base64-decodes (leniently, so that a stored default such as "64211" decodes
// to a non-number instead of failing), reads the bytes as UTF-8 and returns
// the ANSI text. On a character outside the alphabet logs "E1" with handle 0 and returns the input unchanged.
std::string DecodeString(LogWriter& log, std::string_view text);

}  // namespace morvalen::common
