/*
 * Reads a fixed-width response field as a non-negative number by skipping leading blanks and then
 * accepting digits only.
 */
#include "protocol/response_numbers.h"

#include <limits>

namespace morvalen::protocol {

std::optional<std::int64_t> AlignedNumber(std::string_view field) {
  std::size_t at = 0;
  while (at < field.size() && field[at] == ' ') ++at;
  if (at == field.size()) return std::nullopt;
  std::int64_t value = 0;
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  for (; at < field.size(); ++at) {
    char c = field[at];
    if (c < '0' || c > '9') return std::nullopt;
    int digit = c - '0';
    // The test runs before multiplying, so value*10+digit never exceeds the int64 maximum.
    if (value > (kMax - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

}  // namespace morvalen::protocol
