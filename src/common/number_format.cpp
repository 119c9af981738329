/*
 * Writes a signed integer in decimal with commas between three-digit groups, with the minus sign
 * kept in front.
 */
#include "common/number_format.h"

namespace morvalen::common {

std::string GroupThousands(long long value) {
  std::string digits = std::to_string(value);
  bool negative = !digits.empty() && digits.front() == '-';
  if (negative) digits.erase(0, 1);
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    // For 1234567 (seven digits), commas go before i=1 and i=4, giving 1,234,567.
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return negative ? "-" + out : out;
}

}  // namespace morvalen::common
