#include "platform/win32/win32_file_lock.h"

#include <windows.h>

#include <cstdint>
#include <cwchar>

#include "platform/win32/mutex_holder.h"

namespace morvalen::platform {
namespace {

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
  return win32::TakeMutex(win32::UniqueKernelHandle(::CreateMutexW(nullptr, FALSE, MutexName(full_path).c_str())),
                          timeout);
}

}  // namespace morvalen::platform
