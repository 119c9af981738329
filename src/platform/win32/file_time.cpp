/*
 * Converts between FILETIME, which counts 100-nanosecond ticks since 1601, and FileTime points by
 * shifting the epoch and changing the tick period.
 */
#include "platform/win32/file_time.h"

namespace morvalen::platform::win32 {
namespace {
// 100-ns intervals between 1601-01-01 and 1970-01-01.
constexpr long long kEpochDelta = 116444736000000000LL;
}

FileTime FromFileTime(const FILETIME& ft) {
  // The two 32-bit halves are joined into one 64-bit count. Example: 1970-01-01 is exactly
  // kEpochDelta ticks, which gives zero since the Unix epoch.
  long long ticks = (static_cast<long long>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
  auto since_epoch = std::chrono::duration<long long, std::ratio<1, 10000000>>(ticks - kEpochDelta);
  // duration_cast truncates toward zero when FileTime's period is coarser than 100 ns.
  return FileTime(std::chrono::duration_cast<FileTime::duration>(since_epoch));
}

FILETIME ToFileTime(FileTime time) {
  auto ticks = std::chrono::duration_cast<std::chrono::duration<long long, std::ratio<1, 10000000>>>(
                   time.time_since_epoch())
                   .count() +
               kEpochDelta;
  FILETIME ft;
  ft.dwLowDateTime = static_cast<DWORD>(ticks & 0xFFFFFFFF);
  // The value is cast to unsigned before the shift, so the high word is taken bit for bit, as the
  // low word is.
  ft.dwHighDateTime = static_cast<DWORD>(static_cast<unsigned long long>(ticks) >> 32);
  return ft;
}

}  // namespace morvalen::platform::win32
