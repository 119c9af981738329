/*
 * Turns the UTF-8 text constants into the ANSI code page through the platform text codec.
 */
#include "approval/terminal_texts.h"

#include "platform/text_codec.h"

namespace morvalen::approval {

std::string Ansi(std::string_view utf8) { return platform::Utf8ToAnsi(utf8); }

}  // namespace morvalen::approval
