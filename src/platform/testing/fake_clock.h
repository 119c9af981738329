/*
 * Holds one time point that changes only through Set or Advance. Set reads the given fields as UTC
 * through timegm and adds the milliseconds, and ToLocal undoes this with gmtime_r, so
 * ToLocal(Now()) returns exactly the fields that were set.
 */
#pragma once
// A clock that stands still until a test moves it. Local time is UTC.
#include <ctime>

#include "platform/clock.h"

namespace morvalen::platform::testing {

class FakeClock final : public Clock {
 public:
  // 2026-12-16 14:03:05.123 local time unless set otherwise.
  FakeClock() { Set({2026, 12, 16, 14, 3, 5, 123}); }

  void Set(const LocalDateTime& t) {
    std::tm tm{};
    // std::tm counts years from 1900 and months from 0.
    tm.tm_year = t.year - 1900;
    tm.tm_mon = t.month - 1;
    tm.tm_mday = t.day;
    tm.tm_hour = t.hour;
    tm.tm_min = t.minute;
    tm.tm_sec = t.second;
    now_ = std::chrono::system_clock::from_time_t(timegm(&tm)) + std::chrono::milliseconds(t.millisecond);
  }
  void Advance(std::chrono::milliseconds step) { now_ += step; }

  TimePoint Now() const override { return now_; }
  LocalDateTime ToLocal(TimePoint time) const override {
    std::time_t seconds = std::chrono::system_clock::to_time_t(time);
    std::tm tm{};
    gmtime_r(&seconds, &tm);
    // to_time_t drops the sub-second part, which is recovered here: for 14:03:05.123 the
    // millisecond count ends in 123.
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count() % 1000;
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms)};
  }

 private:
  TimePoint now_;
};

}  // namespace morvalen::platform::testing
