#pragma once
// Windows-style file-name wildcard match ('*' any run, '?' one character),
// ASCII letters compared without case.
#include <string_view>

namespace morvalen::platform {

bool WildcardMatch(std::string_view mask, std::string_view name);

}  // namespace morvalen::platform
