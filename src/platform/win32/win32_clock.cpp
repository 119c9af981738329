/*
 * Reads the current time as a precise UTC file time and converts it to the core's time point.
 * ToLocal goes the other way, turning a time point into calendar fields of the current time zone.
 */
#include "platform/win32/win32_clock.h"

#include <windows.h>

#include "platform/win32/file_time.h"

namespace morvalen::platform {

Clock::TimePoint Win32Clock::Now() const {
  FILETIME ft;
  ::GetSystemTimePreciseAsFileTime(&ft);
  return win32::FromFileTime(ft);
}

LocalDateTime Win32Clock::ToLocal(TimePoint time) const {
  FILETIME utc = win32::ToFileTime(time);
  // The file time is split into UTC calendar fields first, then shifted by the active time zone;
  // passing nullptr selects that zone.
  SYSTEMTIME st_utc, st_local;
  ::FileTimeToSystemTime(&utc, &st_utc);
  ::SystemTimeToTzSpecificLocalTime(nullptr, &st_utc, &st_local);
  return {st_local.wYear, st_local.wMonth,  st_local.wDay,         st_local.wHour,
          st_local.wMinute, st_local.wSecond, st_local.wMilliseconds};
}

}  // namespace morvalen::platform
