/*
 * A Clock backed by the system wall clock and the host's local time.
 */
#pragma once
#include "platform/clock.h"

namespace morvalen::platform {

class PosixClock final : public Clock {
 public:
  TimePoint Now() const override;
  LocalDateTime ToLocal(TimePoint time) const override;
};

}  // namespace morvalen::platform
