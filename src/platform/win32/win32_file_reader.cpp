/*
 * Opens an existing file for sequential reading through CreateFileW after converting the ANSI
 * path. The handle is wrapped in an InputFile whose Read makes one ReadFile call per request.
 */
#include "platform/win32/win32_file_reader.h"

#include <windows.h>

#include <algorithm>

#include "platform/win32/unique_resource.h"
#include "platform/win32/wide_text.h"

namespace morvalen::platform {
namespace {

class Win32InputFile final : public InputFile {
 public:
  explicit Win32InputFile(win32::UniqueFileHandle file) : file_(std::move(file)) {}

  std::optional<std::size_t> Read(char* buffer, std::size_t size) override {
    // Requests are capped at 1 GiB (1 << 30) so the count fits a DWORD; a 3 GiB request reads at
    // most 1 GiB, and the caller asks again.
    DWORD want = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
    DWORD got = 0;
    if (!::ReadFile(file_.get(), buffer, want, &got, nullptr)) return std::nullopt;
    // A count of 0 bytes means end of file, while a failed call gives nullopt.
    return got;
  }

 private:
  win32::UniqueFileHandle file_;
};

}  // namespace

std::unique_ptr<InputFile> Win32FileReader::OpenRead(std::string_view path) const {
  // Writers and deleters are let in: the daily log goes on being appended
  // while its folder is archived.
  win32::UniqueFileHandle file(::CreateFileW(win32::AnsiToWide(path).c_str(), GENERIC_READ,
                                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN,
                                             nullptr));
  if (!file) return nullptr;
  return std::make_unique<Win32InputFile>(std::move(file));
}

}  // namespace morvalen::platform
