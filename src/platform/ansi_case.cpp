#include "platform/ansi_case.h"

namespace morvalen::platform {
namespace {

char FoldAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// In code page 949 a byte from 0x81 up opens a two-byte character.
bool IsLeadByte(char c) { return static_cast<unsigned char>(c) >= 0x81 && static_cast<unsigned char>(c) != 0xFF; }

// Whether `part` stands at text[at], folding only single-byte letters.
bool MatchesAt(std::string_view text, size_t at, std::string_view part) {
  if (part.size() > text.size() - at) return false;
  for (size_t i = 0; i < part.size(); ++i) {
    if (IsLeadByte(part[i])) {
      if (text[at + i] != part[i] || i + 1 >= part.size() || text[at + i + 1] != part[i + 1]) return false;
      ++i;
    } else if (FoldAscii(text[at + i]) != FoldAscii(part[i])) {
      return false;
    }
  }
  return true;
}

// The first match at a character boundary from `from` on.
size_t FindIgnoreCase(std::string_view text, std::string_view part, size_t from) {
  if (part.empty()) return std::string_view::npos;
  for (size_t at = from; at < text.size(); at += IsLeadByte(text[at]) ? 2 : 1)
    if (MatchesAt(text, at, part)) return at;
  return std::string_view::npos;
}

}  // namespace

bool EqualsIgnoreCase(std::string_view a, std::string_view b) { return a.size() == b.size() && MatchesAt(a, 0, b); }

bool ContainsIgnoreCase(std::string_view text, std::string_view part) {
  return FindIgnoreCase(text, part, 0) != std::string_view::npos;
}

std::string RemoveAllIgnoreCase(std::string_view text, std::string_view part) {
  std::string out;
  size_t from = 0;
  for (size_t at; (at = FindIgnoreCase(text, part, from)) != std::string_view::npos; from = at + part.size())
    out.append(text.substr(from, at - from));
  out.append(text.substr(from));
  return out;
}

}  // namespace morvalen::platform
