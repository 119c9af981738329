#include "platform/win32/win32_file_lock.h"

#include <windows.h>

#include <cstdint>
#include <cwchar>

#include "platform/win32/unique_resource.h"

namespace morvalen::platform {
namespace {

class MutexHolder final : public FileLock {
 public:
  explicit MutexHolder(win32::UniqueKernelHandle mutex) : mutex_(std::move(mutex)) {}
  // A mutex is owned by the thread that took it; the holder lives within the
  // taking thread's operation.
  ~MutexHolder() override { ::ReleaseMutex(mutex_.get()); }

 private:
  win32::UniqueKernelHandle mutex_;
};

// Mutex names may not contain backslashes and are limited in length: the
// name carries a 64-bit hash of the upper-cased path instead of the path.
std::wstring MutexName(std::wstring path) {
  if (!path.empty()) ::CharUpperBuffW(path.data(), static_cast<DWORD>(path.size()));
  for (wchar_t& c : path)
    if (c == L'/') c = L'\\';
  std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
  for (wchar_t c : path) {
    hash ^= static_cast<std::uint16_t>(c);
    hash *= 1099511628211ull;
  }
  wchar_t text[17];
  std::swprintf(text, 17, L"%016llx", static_cast<unsigned long long>(hash));
  return L"Local\\Morvalen.FileLock." + std::wstring(text);
}

}  // namespace

std::unique_ptr<FileLock> LockPathMutex(const std::wstring& full_path, std::chrono::milliseconds timeout) {
  win32::UniqueKernelHandle mutex(::CreateMutexW(nullptr, FALSE, MutexName(full_path).c_str()));
  if (!mutex) return nullptr;
  // WAIT_ABANDONED: the last holder ended without releasing; the file itself
  // is whole (it is only ever replaced in one step), so carry on.
  DWORD wait = ::WaitForSingleObject(mutex.get(), static_cast<DWORD>(timeout.count()));
  if (wait != WAIT_OBJECT_0 && wait != WAIT_ABANDONED) return nullptr;
  return std::make_unique<MutexHolder>(std::move(mutex));
}

}  // namespace morvalen::platform
