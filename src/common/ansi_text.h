#pragma once
// Small text rules of the update programs on code-page texts. Letter case is
// folded for single-byte letters only: the second byte of a double-byte
// character is compared exactly and matches start on character boundaries.
#include <string>
#include <string_view>

namespace morvalen::common {

// True when nothing but blanks and control characters (bytes <= ' ').
bool IsBlank(std::string_view text);
bool EqualsIgnoreCase(std::string_view a, std::string_view b);
bool ContainsIgnoreCase(std::string_view text, std::string_view part);
// Every occurrence of `part`, in any letter case, removed.
std::string RemoveAllIgnoreCase(std::string_view text, std::string_view part);

}  // namespace morvalen::common
