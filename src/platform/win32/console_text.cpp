#include "platform/win32/console_text.h"

#include <windows.h>

#include <io.h>

#include <algorithm>
#include <string>

#include "platform/win32/wide_text.h"

namespace morvalen::platform::win32 {

bool WriteConsoleText(std::FILE* stream, std::string_view utf8) {
  const int descriptor = ::_fileno(stream);
  if (descriptor < 0) return false;
  const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(descriptor));
  DWORD mode = 0;
  if (handle == INVALID_HANDLE_VALUE || !::GetConsoleMode(handle, &mode)) return false;
  std::fflush(stream);  // what went before through the stream comes first
  const std::wstring wide = Utf8ToWide(utf8);
  // A console takes a limited amount per call: long texts go in pieces.
  constexpr std::size_t kPiece = 8192;
  for (std::size_t at = 0; at < wide.size();) {
    const auto count = static_cast<DWORD>(std::min(kPiece, wide.size() - at));
    DWORD written = 0;
    if (!::WriteConsoleW(handle, wide.data() + at, count, &written, nullptr) || written == 0) break;
    at += written;
  }
  return true;
}

}  // namespace morvalen::platform::win32
