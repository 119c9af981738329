#pragma once
// The cross-process file lock of the Windows build: a named mutex whose name
// is derived from the file's full path (letter case ignored, as the file
// system does). Windows hands an abandoned mutex to the next waiter, so a
// crashed holder never blocks the file.
#include <chrono>
#include <memory>
#include <string>

#include "platform/file_lock.h"

namespace morvalen::platform {

// Locks the full path `path` (wide), waiting at most `timeout`; nullptr when
// the mutex could not be created or stayed held.
std::unique_ptr<FileLock> LockPathMutex(const std::wstring& full_path, std::chrono::milliseconds timeout);

}  // namespace morvalen::platform
