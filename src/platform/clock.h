#pragma once
// Clock port: wall-clock time and its local calendar form.
#include <chrono>

namespace morvalen::platform {

struct LocalDateTime {
  int year = 0, month = 0, day = 0;
  int hour = 0, minute = 0, second = 0, millisecond = 0;
};

class Clock {
 public:
  using TimePoint = std::chrono::system_clock::time_point;
  virtual ~Clock() = default;
  virtual TimePoint Now() const = 0;
  virtual LocalDateTime ToLocal(TimePoint time) const = 0;
  LocalDateTime LocalNow() const { return ToLocal(Now()); }
};

}  // namespace morvalen::platform
