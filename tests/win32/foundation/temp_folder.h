#pragma once
// A fresh folder under the Windows temp folder, removed with its files afterwards.
#include <windows.h>

#include <filesystem>
#include <string>

#include "platform/win32/wide_text.h"

namespace morvalen::testing {

class TempFolder {
 public:
  TempFolder() {
    wchar_t base[MAX_PATH];
    ::GetTempPathW(MAX_PATH, base);
    static int counter = 0;
    path_ = platform::win32::WideToAnsi(base) + "morvalen-" + std::to_string(::GetCurrentProcessId()) + "-" +
            std::to_string(counter++) + "\\";
    ::CreateDirectoryW(platform::win32::AnsiToWide(path_).c_str(), nullptr);
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(std::filesystem::path(platform::win32::AnsiToWide(path_)), ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // The folder with a trailing backslash, ANSI code page.
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace morvalen::testing
