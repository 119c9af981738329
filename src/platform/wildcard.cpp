/*
 * Matches a mask against a name in one pass, with a single backtrack point and case-blind letter
 * comparison.
 */
#include "platform/wildcard.h"

#include <cctype>

namespace morvalen::platform {
namespace {

// tolower needs a value that fits in unsigned char, so each byte is cast first. In the default C
// locale only ASCII letters fold.
bool SameLetter(char a, char b) {
  return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
}

}  // namespace

bool WildcardMatch(std::string_view mask, std::string_view name) {
  // Greedy match with one backtrack point for the last '*'.
  size_t m = 0, n = 0, star = std::string_view::npos, resume = 0;
  while (n < name.size()) {
    if (m < mask.size() && (mask[m] == '?' || SameLetter(mask[m], name[n]))) {
      ++m;
      ++n;
    } else if (m < mask.size() && mask[m] == '*') {
      star = m++;
      resume = n;
    } else if (star != std::string_view::npos) {
      // The last '*' takes one more name character. Example: mask "a*b" and name "axb" fail at 'b'
      // against 'x', so resume becomes 2 and 'b' matches 'b'.
      m = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == '*') ++m;
  return m == mask.size();
}

}  // namespace morvalen::platform
