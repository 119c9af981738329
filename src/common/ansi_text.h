#pragma once
// Small text rules of the update programs on code-page texts. The letter-case
// comparisons are the platform's, shared with the INI engine and the adapters.
#include <string>
#include <string_view>

#include "platform/ansi_case.h"

namespace morvalen::common {

// True when nothing but blanks and control characters (bytes <= ' ').
bool IsBlank(std::string_view text);
using platform::ContainsIgnoreCase;
using platform::EqualsIgnoreCase;
using platform::RemoveAllIgnoreCase;

}  // namespace morvalen::common
