#pragma once
// Letter case on ANSI code-page texts, as names of files, sections, keys,
// windows and registry paths compare on Windows: single-byte letters are
// folded; the two bytes of a double-byte character (lead byte 0x81..0xFE in
// code page 949) compare exactly, and matches start on character boundaries.
#include <string>
#include <string_view>

namespace morvalen::platform {

bool EqualsIgnoreCase(std::string_view a, std::string_view b);
bool ContainsIgnoreCase(std::string_view text, std::string_view part);
// Every occurrence of `part`, in any letter case, removed.
std::string RemoveAllIgnoreCase(std::string_view text, std::string_view part);

}  // namespace morvalen::platform
