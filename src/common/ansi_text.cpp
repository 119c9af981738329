#include "common/ansi_text.h"

#include "common/text_rules.h"

namespace morvalen::common {

bool IsBlank(std::string_view text) { return Trim(text).empty(); }

}  // namespace morvalen::common
