#pragma once
// The cross-process file lock of the native build: an exclusive flock on a
// lock file beside the locked one ("UpdateConfig.ini.lock"). The kernel drops
// it when the holder's process ends.
#include <chrono>
#include <filesystem>
#include <memory>

#include "platform/file_lock.h"

namespace morvalen::platform {

// Locks `lock_file` (created when missing), waiting at most `timeout`;
// nullptr when it could not be opened or stayed held.
std::unique_ptr<FileLock> LockHostFile(const std::filesystem::path& lock_file, std::chrono::milliseconds timeout);

}  // namespace morvalen::platform
