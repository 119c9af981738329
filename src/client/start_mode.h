#pragma once
// The start mode of an update program: started at logon (start execution,
// the second argument is 1) or by other means (common execution).
#include "common/text_rules.h"
#include "common/update_config.h"

namespace morvalen::client {

// True when ExecParam2, blanks trimmed, converts to 1. (The window's hidden
// start, StartsHidden, takes the argument as it stands.)
inline bool IsStartExecution(const common::UpdateConfig& config) {
  return common::ParseInteger(common::Trim(config.ExecParam2)).value_or(-1) == 1;
}

}  // namespace morvalen::client
