#pragma once
// FILETIME <-> system_clock time points.
#include <windows.h>

#include "platform/file_system.h"

namespace morvalen::platform::win32 {

FileTime FromFileTime(const FILETIME& ft);
FILETIME ToFileTime(FileTime time);

}  // namespace morvalen::platform::win32
