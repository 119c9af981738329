#pragma once
// The approval server's response codes and the text the terminal shows for
// each.
#include <string>
#include <string_view>

namespace morvalen::approval {

inline constexpr std::string_view kAcceptedCode = "00";

// The code's text in the ANSI code page; empty for a code the table lacks.
std::string ResponseCodeText(std::string_view code);

}  // namespace morvalen::approval
