#pragma once
// The four command-line arguments of the update programs are read by one
// rule everywhere: an argument holds a number when, blanks trimmed at both
// ends, it is an integer ("6", "6 ", " 1"); anything else, a blank argument
// included, holds none.
#include <cstdint>
#include <optional>
#include <string_view>

#include "common/text_rules.h"
#include "common/update_config.h"

namespace morvalen::common {

inline std::optional<std::int64_t> ArgumentNumber(std::string_view argument) { return ParseInteger(Trim(argument)); }

// The first argument names the one program this run handles.
inline std::optional<std::int64_t> RequestedProgram(const UpdateConfig& config) {
  return ArgumentNumber(config.ExecParam1);
}

// Start execution: the second argument is 1 (started at logon); otherwise
// common execution.
inline bool IsStartExecution(std::string_view exec_param2) { return ArgumentNumber(exec_param2) == 1; }
inline bool IsStartExecution(const UpdateConfig& config) { return IsStartExecution(config.ExecParam2); }

}  // namespace morvalen::common
