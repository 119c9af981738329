/*
 * Parses, trims, strips and pads the plain text values read from settings. Each function takes a
 * string_view, returns a new value and keeps no state between calls.
 */
#include "common/text_rules.h"

#include <charconv>

namespace morvalen::common {

std::optional<std::int64_t> ParseInteger(std::string_view text) {
  // One leading '+' is dropped because from_chars accepts only '-'. A second '+', as in "++1", is
  // then refused, and a leading blank fails inside from_chars.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty() || text.front() == '+') return std::nullopt;
  std::int64_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::string Trim(std::string_view text) {
  // Any byte up to the space counts as blank, so tabs, CR and LF are trimmed; bytes from 0x80 up
  // are kept because the cast is unsigned.
  auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return std::string(text);
}

std::string RemoveAll(std::string_view text, std::string_view what) {
  std::string out;
  while (!text.empty()) {
    // An empty `what` would match everywhere, so the text is copied unchanged. Matches are removed
    // left to right without overlap, so "aaa" less "aa" is "a".
    if (!what.empty() && text.starts_with(what)) {
      text.remove_prefix(what.size());
    } else {
      out += text.front();
      text.remove_prefix(1);
    }
  }
  return out;
}

std::string ZeroPadded(std::int64_t value, int width) {
  // The magnitude in unsigned arithmetic: the lowest value has no positive twin.
  const std::uint64_t magnitude = value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  std::string digits = std::to_string(magnitude);
  // The sign is not counted in the width: -5 with width 3 gives "005", then "-005".
  if (static_cast<int>(digits.size()) < width) digits.insert(0, static_cast<size_t>(width) - digits.size(), '0');
  return value < 0 ? "-" + digits : digits;
}

}  // namespace morvalen::common
