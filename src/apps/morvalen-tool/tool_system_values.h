#pragma once
// The computer's values that the device-code request reports, for the tool.
#include <memory>

#include "protocol/system_values.h"

namespace morvalen::tool {

// Until the system utilities are wired in here, the values are unknown: an
// empty OS version and address and the serial "N", which R101 reports as
// CW114.
inline std::unique_ptr<protocol::SystemValues> MakeToolSystemValues() {
  return std::make_unique<protocol::FixedSystemValues>("", "", "N");
}

}  // namespace morvalen::tool
