#pragma once
// Small text rules used when settings are loaded.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace morvalen::common {

// The integer a text holds: optional sign and decimal digits, nothing else,
// within the 64-bit range. nullopt otherwise (empty, blanks, letters, overflow).
std::optional<std::int64_t> ParseInteger(std::string_view text);
// True when the text holds an integer by the rule above.
inline bool IsInteger(std::string_view text) { return ParseInteger(text).has_value(); }
// Blanks and control characters removed at both ends.
std::string Trim(std::string_view text);
// Every occurrence of `what` removed.
std::string RemoveAll(std::string_view text, std::string_view what);
// Decimal digits, zero-padded on the left to at least `width` characters.
std::string ZeroPadded(std::int64_t value, int width);

}  // namespace morvalen::common
