#pragma once
// Reading telegram and setting values: blanks trimmed, decimal numbers,
// leading parts.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace morvalen::protocol {

// Without leading and trailing control characters and blanks (bytes up to 0x20).
std::string_view TrimBlanks(std::string_view text);

// The value of an optionally signed decimal number, blanks around it allowed;
// nullopt for anything else, an empty text, or a value outside 64 bits.
std::optional<std::int64_t> ParseDecimal(std::string_view text);

// The first count bytes of text (all of it when shorter).
std::string LeftBytes(std::string_view text, std::size_t count);

// value in decimal with at least min_digits digits, zero-padded on the left.
std::string ZeroPadded(std::int64_t value, int min_digits);

}  // namespace morvalen::protocol
