/*
 * Reads and sets window text, converting between wide text and the ANSI code page.
 */
#include "platform/win32/window_text.h"

#include "platform/win32/wide_text.h"

namespace morvalen::platform::win32 {

std::wstring WindowText(HWND window) {
  // The buffer holds the reported length plus one for the terminator; it is then cut to the count
  // actually copied, so text that shrank in between is not padded.
  std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(::GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

std::string WindowAnsiText(HWND window) { return WideToAnsi(WindowText(window)); }

void SetWindowAnsiText(HWND window, std::string_view ansi) { ::SetWindowTextW(window, AnsiToWide(ansi).c_str()); }

}  // namespace morvalen::platform::win32
