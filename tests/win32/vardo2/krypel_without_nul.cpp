// A stand-in for a card programme's own Krypel.dll that keeps the contract
// but writes no NUL behind a decrypted text: the plain frame from the first
// byte on, the caller's blanks behind it. It forwards both calls to the
// library of this build, copied beside it as KrypelReal.dll (with its
// Krypel.ini), and blanks the NUL that one writes.
#include <windows.h>

#include <cstring>
#include <string>

#include "approval/cipher_entry.h"

extern "C" {
__declspec(dllexport) int MORVALEN_KRYPEL_CALL KrypelEncrypt(const char* input, int length, char* output);
__declspec(dllexport) int MORVALEN_KRYPEL_CALL KrypelDecrypt(const char* input, int length, char* output);
}

namespace {

constexpr int kBuffer = 2000;
constexpr int kUnavailable = -100;

morvalen::approval::KrypelEntry Real(const char* name) {
  static HMODULE real = [] {
    HMODULE self = nullptr;
    ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                         reinterpret_cast<LPCWSTR>(&KrypelDecrypt), &self);
    wchar_t path[MAX_PATH];
    DWORD n = ::GetModuleFileNameW(self, path, MAX_PATH);
    std::wstring file(path, n);
    file.resize(file.find_last_of(L'\\') + 1);
    return ::LoadLibraryW((file + L"KrypelReal.dll").c_str());
  }();
  if (!real) return nullptr;
  return reinterpret_cast<morvalen::approval::KrypelEntry>(reinterpret_cast<void*>(::GetProcAddress(real, name)));
}

}  // namespace

extern "C" int MORVALEN_KRYPEL_CALL KrypelEncrypt(const char* input, int length, char* output) {
  auto entry = Real("KrypelEncrypt");
  return entry ? entry(input, length, output) : kUnavailable;
}

extern "C" int MORVALEN_KRYPEL_CALL KrypelDecrypt(const char* input, int length, char* output) {
  auto entry = Real("KrypelDecrypt");
  if (!entry) return kUnavailable;
  int result = entry(input, length, output);
  if (void* nul = std::memchr(output, '\0', kBuffer)) *static_cast<char*>(nul) = ' ';
  return result;
}
