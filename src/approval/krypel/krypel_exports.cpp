// Krypel.dll: the terminal's cipher library. Its two entry points take a
// NUL-terminated input, its byte length and a 2000-byte output buffer and
// return a KrypelResult. No exception leaves them; on failure the output
// buffer is left as the caller filled it.
#include <windows.h>

#include <string>
#include <type_traits>

#include "approval/cipher_entry.h"
#include "approval/krypel/bcrypt_aead.h"

extern "C" {
__declspec(dllexport) int MORVALEN_KRYPEL_CALL KrypelEncrypt(const char* input, int length, char* output);
__declspec(dllexport) int MORVALEN_KRYPEL_CALL KrypelDecrypt(const char* input, int length, char* output);
}
// The terminal calls through this type; a mismatch would corrupt its stack
// in a 32-bit build.
static_assert(std::is_same_v<decltype(&KrypelEncrypt), morvalen::approval::KrypelEntry>);
static_assert(std::is_same_v<decltype(&KrypelDecrypt), morvalen::approval::KrypelEntry>);

namespace {

using namespace morvalen::krypel;

// The key from Krypel.ini in the folder of this library.
std::optional<Key> LoadKey() {
  HMODULE self = nullptr;
  if (!::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCWSTR>(&KrypelEncrypt), &self))
    return std::nullopt;
  wchar_t path[MAX_PATH];
  DWORD n = ::GetModuleFileNameW(self, path, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return std::nullopt;
  std::wstring file(path, n);
  file.resize(file.find_last_of(L'\\') + 1);
  file += L"Krypel.ini";
  wchar_t value[128] = {};
  ::GetPrivateProfileStringW(L"Krypel", L"Key", L"", value, 128, file.c_str());
  std::string hex;
  for (const wchar_t* p = value; *p; ++p) hex += static_cast<char>(*p < 128 ? *p : '?');
  std::optional<Key> key = ParseKey(hex);
  if (!key) ::OutputDebugStringW((L"Krypel: no valid key in " + file).c_str());
  return key;
}

int Encrypt(std::string_view plain, char* output) {
  std::optional<Key> key = LoadKey();
  if (!key) return kKrypelNoKey;
  std::optional<Nonce> nonce = RandomNonce();
  if (!nonce) return kKrypelCipherFailed;
  return WriteEncrypted(BCryptAead(), *key, *nonce, plain, output);
}

int Decrypt(std::string_view text, char* output) {
  std::optional<Key> key = LoadKey();
  if (!key) return kKrypelNoKey;
  return WriteDecrypted(BCryptAead(), *key, text, output);
}

template <typename Operation>
int Guarded(const char* input, int length, char* output, Operation operation) {
  if (input == nullptr || output == nullptr || length < 0) return kKrypelBadArguments;
  try {
    return operation(std::string_view(input, static_cast<size_t>(length)), output);
  } catch (...) {
    return kKrypelInternalError;
  }
}

}  // namespace

extern "C" int MORVALEN_KRYPEL_CALL KrypelEncrypt(const char* input, int length, char* output) {
  return Guarded(input, length, output, Encrypt);
}

extern "C" int MORVALEN_KRYPEL_CALL KrypelDecrypt(const char* input, int length, char* output) {
  return Guarded(input, length, output, Decrypt);
}
