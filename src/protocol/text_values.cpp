/*
 * Small text helpers for values taken from telegrams and settings; all of them work on bytes and
 * take no account of encoding.
 */
#include "protocol/text_values.h"

#include <charconv>
#include <cstdio>

namespace morvalen::protocol {

std::string_view TrimBlanks(std::string_view text) {
  // Every control byte and the space count as blank; bytes 0x80 and above are kept because of the
  // unsigned cast.
  auto blank = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

std::optional<std::int64_t> ParseDecimal(std::string_view text) {
  text = TrimBlanks(text);
  // std::from_chars takes no leading '+', so one '+' is removed here, and a second one ("++5") is
  // rejected on the next line.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty() || text.front() == '+') return std::nullopt;
  std::int64_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The number must use up the whole trimmed text, so "12a" gives nullopt; a value too large for
  // 64 bits gives result_out_of_range and also nullopt.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::string LeftBytes(std::string_view text, std::size_t count) {
  return std::string(text.substr(0, count));
}

std::string ZeroPadded(std::int64_t value, int min_digits) {
  char buffer[32];
  // The width counts the sign, so -5 with min_digits 3 gives "-05", and 42 with 5 gives "00042".
  std::snprintf(buffer, sizeof buffer, "%0*lld", min_digits, static_cast<long long>(value));
  return buffer;
}

}  // namespace morvalen::protocol
