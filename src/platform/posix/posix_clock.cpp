/*
 * Reads the wall clock and splits a time point into local calendar fields down to the millisecond.
 */
#include "platform/posix/posix_clock.h"

#include <ctime>

namespace morvalen::platform {

Clock::TimePoint PosixClock::Now() const { return std::chrono::system_clock::now(); }

LocalDateTime PosixClock::ToLocal(TimePoint time) const {
  using namespace std::chrono;
  std::time_t seconds = system_clock::to_time_t(time_point_cast<system_clock::duration>(time));
  auto ms = duration_cast<milliseconds>(time.time_since_epoch()).count() % 1000;
  // % keeps the sign of a time before 1970, so -1 becomes 999.
  if (ms < 0) ms += 1000;
  std::tm tm{};
  localtime_r(&seconds, &tm);
  // tm counts years from 1900 and months from 0.
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
          static_cast<int>(ms)};
}

}  // namespace morvalen::platform
