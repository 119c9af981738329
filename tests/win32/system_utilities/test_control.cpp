// A control file for the registration tests. Built three times:
//   CONTROL_REGISTERS    entries that write and remove a registry value
//   CONTROL_FAILS        entries that answer a failure
//   neither              no registration entries at all
#include <windows.h>

#include <olectl.h>

namespace {

constexpr wchar_t kKey[] = L"Software\\MorvalenTest\\Control";
constexpr wchar_t kValue[] = L"Registered";

}  // namespace

extern "C" {

#if defined(CONTROL_REGISTERS)
__declspec(dllexport) HRESULT STDAPICALLTYPE DllRegisterServer() {
  HKEY key = nullptr;
  if (::RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS)
    return E_FAIL;
  const wchar_t data[] = L"1";
  LONG result = ::RegSetValueExW(key, kValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(data), sizeof(data));
  ::RegCloseKey(key);
  return result == ERROR_SUCCESS ? S_OK : E_FAIL;
}

__declspec(dllexport) HRESULT STDAPICALLTYPE DllUnregisterServer() {
  HKEY key = nullptr;
  if (::RegOpenKeyExW(HKEY_CURRENT_USER, kKey, 0, KEY_WRITE, &key) != ERROR_SUCCESS) return E_FAIL;
  LONG result = ::RegDeleteValueW(key, kValue);
  ::RegCloseKey(key);
  return result == ERROR_SUCCESS ? S_OK : E_FAIL;
}
#elif defined(CONTROL_FAILS)
__declspec(dllexport) HRESULT STDAPICALLTYPE DllRegisterServer() { return SELFREG_E_CLASS; }
__declspec(dllexport) HRESULT STDAPICALLTYPE DllUnregisterServer() { return SELFREG_E_CLASS; }
#else
__declspec(dllexport) int STDAPICALLTYPE ControlVersion() { return 1; }
#endif

}  // extern "C"
