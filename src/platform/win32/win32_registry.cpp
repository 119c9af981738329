/*
 * Win32Registry opens a key under HKLM or HKCU with read and write access and gives the owned
 * handle to a Win32Key. Win32Key reads, writes and deletes string values by name through the wide
 * registry calls. Names and data arrive in the ANSI code page and are converted at each call.
 */
#include "platform/win32/win32_registry.h"

#include <windows.h>

#include <vector>

#include "platform/win32/unique_resource.h"
#include "platform/win32/wide_text.h"

namespace morvalen::platform {
namespace {

class Win32Key final : public RegistryKey {
 public:
  explicit Win32Key(win32::UniqueRegKey key) : key_(std::move(key)) {}

  std::optional<std::string> ReadString(std::string_view name) const override {
    const std::wstring value = win32::AnsiToWide(name);
    DWORD type = 0, bytes = 0;
    // A first query with no buffer yields the type and the size in bytes. Only REG_SZ and
    // REG_EXPAND_SZ are read, and an expandable string comes back unexpanded.
    if (::RegQueryValueExW(key_.get(), value.c_str(), nullptr, &type, nullptr, &bytes) != ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ))
      return std::nullopt;
    // One zeroed wide character more than the reported size, so the text still ends if the stored
    // value lacks its terminator; for example, 10 bytes gives 6 characters.
    std::vector<wchar_t> data(bytes / sizeof(wchar_t) + 1, L'\0');
    bytes = static_cast<DWORD>(data.size() * sizeof(wchar_t));
    if (::RegQueryValueExW(key_.get(), value.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data.data()),
                           &bytes) != ERROR_SUCCESS)
      return std::nullopt;
    // The stored text need not carry its terminator.
    std::wstring text(data.data(), bytes / sizeof(wchar_t));
    // Cuts at the first null, which drops the stored terminator and anything after an embedded
    // null.
    if (auto end = text.find(L'\0'); end != std::wstring::npos) text.resize(end);
    return win32::WideToAnsi(text);
  }

  bool WriteString(std::string_view name, std::string_view data) override {
    const std::wstring text = win32::AnsiToWide(data);
    // The size counts the terminator, so "abc" is written as 8 bytes.
    return ::RegSetValueExW(key_.get(), win32::AnsiToWide(name).c_str(), 0, REG_SZ,
                            reinterpret_cast<const BYTE*>(text.c_str()),
                            static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
  }

  bool DeleteValue(std::string_view name) override {
    return ::RegDeleteValueW(key_.get(), win32::AnsiToWide(name).c_str()) == ERROR_SUCCESS;
  }

 private:
  win32::UniqueRegKey key_;
};

}  // namespace

std::unique_ptr<RegistryKey> Win32Registry::OpenKey(RegistryHive hive, std::string_view path) {
  // Any hive other than kLocalMachine maps to the current user.
  HKEY root = hive == RegistryHive::kLocalMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
  HKEY key = nullptr;
  // A missing key or refused access gives nullptr; the key is never created here.
  if (::RegOpenKeyExW(root, win32::AnsiToWide(path).c_str(), 0, KEY_READ | KEY_WRITE, &key) != ERROR_SUCCESS)
    return nullptr;
  return std::make_unique<Win32Key>(win32::UniqueRegKey(key));
}

}  // namespace morvalen::platform
