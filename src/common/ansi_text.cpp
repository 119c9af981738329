#include "common/ansi_text.h"

#include <algorithm>

#include "common/text_rules.h"

namespace morvalen::common {

bool IsBlank(std::string_view text) { return Trim(text).empty(); }

namespace {

bool IsLead(unsigned char c) { return c >= 0x81 && c <= 0xFE; }
// The extended Hangul rows (lead bytes up to 0xC6) also take letters and the
// bytes 0x81..0xA0 as second byte; the rows above only 0xA1..0xFE.
bool IsTrail(unsigned char lead, unsigned char c) {
  if (c >= 0xA1 && c <= 0xFE) return true;
  if (lead > 0xC6) return false;
  return (c >= 0x41 && c <= 0x5A) || (c >= 0x61 && c <= 0x7A) || (c >= 0x81 && c <= 0xA0);
}

// Byte length of the character starting at i: 2 for a lead and trail byte
// pair, 1 for ASCII, 0 for a byte that forms no character (a lead byte
// without its trail byte).
size_t CharSize(std::string_view text, size_t i) {
  auto c = static_cast<unsigned char>(text[i]);
  if (!IsLead(c)) return c < 0x80 ? 1 : 0;
  return i + 1 < text.size() && IsTrail(c, static_cast<unsigned char>(text[i + 1])) ? 2 : 0;
}

// Bytes [begin, end) of text; bytes of characters that the range splits, and
// bytes that form no character, become "?".
std::string Cut(std::string_view text, size_t begin, size_t end) {
  std::string out;
  out.reserve(end - begin);
  for (size_t i = 0; i < end;) {
    size_t size = CharSize(text, i);
    size_t next = i + std::max<size_t>(size, 1);
    size_t from = std::max(i, begin), to = std::min(next, end);
    if (from < to) {
      bool whole = size > 0 && from == i && to == next;
      if (whole) {
        out.append(text.substr(i, next - i));
      } else {
        out.append(to - from, '?');
      }
    }
    i = next;
  }
  return out;
}

}  // namespace

int AnsiLen(std::string_view text) { return static_cast<int>(text.size()); }

int CharLen(std::string_view text) {
  int count = 0;
  for (size_t i = 0; i < text.size(); i += std::max<size_t>(CharSize(text, i), 1)) ++count;
  return count;
}

std::string AnsiLeft(std::string_view text, int n) {
  if (n <= 0) return {};
  return Cut(text, 0, std::min(text.size(), static_cast<size_t>(n)));
}

std::string AnsiRight(std::string_view text, int n) {
  if (n <= 0) return {};
  size_t count = std::min(text.size(), static_cast<size_t>(n));
  return Cut(text, text.size() - count, text.size());
}

std::string AnsiMid(std::string_view text, int start, int n) {
  if (start < 1 || n <= 0 || static_cast<size_t>(start) > text.size()) return {};
  // A field of a frame is made on its own, so its characters are decided
  // within its own bytes: a lone lead byte ending the field before must not
  // take this field's first byte with it.
  std::string_view field = text.substr(static_cast<size_t>(start) - 1, static_cast<size_t>(n));
  return Cut(field, 0, field.size());
}

std::string FixField(std::string_view value, bool numeric, int width) {
  if (width <= 0) return {};
  std::string fill(static_cast<size_t>(width) + 1, numeric ? '0' : ' ');
  if (numeric) return AnsiRight(fill + std::string(value), width);
  return AnsiLeft(std::string(value) + fill, width);
}

}  // namespace morvalen::common
