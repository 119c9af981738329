#pragma once
// Text routines on code-page texts, shared by the update programs and the card
// terminal. Texts are bytes in the ANSI code page 949: ASCII takes one byte, a
// Hangul syllable two. The letter-case comparisons are the platform's, shared
// with the INI engine and the adapters.
#include <string>
#include <string_view>

#include "platform/ansi_case.h"

namespace morvalen::common {

// True when nothing but blanks and control characters (bytes <= ' ').
bool IsBlank(std::string_view text);
using platform::ContainsIgnoreCase;
using platform::EqualsIgnoreCase;
using platform::RemoveAllIgnoreCase;

// Byte-counted routines: every fixed-width field of the card terminal's
// telegrams is built and cut apart with these. A cut that splits a two-byte
// character keeps the width but never passes on half a character: each byte
// of the cut that does not form a whole character becomes "?", exactly as the
// shared text codec renders an undecodable byte. A stray lead byte already in
// the input is rendered the same way.

// Number of bytes.
int AnsiLen(std::string_view text);
// Number of characters (a two-byte character counts one).
int CharLen(std::string_view text);
// The first n bytes; empty when n <= 0.
std::string AnsiLeft(std::string_view text, int n);
// The last n bytes; empty when n <= 0.
std::string AnsiRight(std::string_view text, int n);
// n bytes from the 1-based byte position start, or as many as remain; empty
// when start < 1, n <= 0 or start lies past the end. The characters are
// decided within those bytes alone (a field of a frame stands on its own), so
// a lone lead byte just before them never takes their first byte along.
std::string AnsiMid(std::string_view text, int start, int n);

// Exactly `width` bytes. Numeric: right-aligned behind "0"s, a longer value
// loses its leading bytes. Otherwise: left-aligned before blanks, a longer
// value loses its trailing bytes. No other check: letters pass a numeric field.
std::string FixField(std::string_view value, bool numeric, int width);

}  // namespace morvalen::common
