#pragma once
// Numbers as the logs and displays show them.
#include <string>

namespace morvalen::common {

// "###,###,##0": decimal digits with thousands separated by ",".
std::string GroupThousands(long long value);

}  // namespace morvalen::common
