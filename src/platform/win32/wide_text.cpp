/*
 * Converts between the ANSI code page, UTF-8 and UTF-16 with the Windows conversion calls, and
 * routes ANSI to UTF-8 through wide text. When decoding, U+FFFD, the mark for bytes that could not
 * be read, becomes '?'. When encoding, lone surrogates are replaced first, and for ANSI each valid
 * pair becomes one '?'.
 */
#include "platform/win32/wide_text.h"

#include <windows.h>

#include "platform/text_codec.h"

namespace morvalen::platform::win32 {
namespace {

std::wstring ToWide(UINT code_page, std::string_view text) {
  if (text.empty()) return {};
  // The first call has no buffer and only measures; the second fills a string of exactly that
  // size. A failed measure returns 0, which gives an empty string.
  int n = ::MultiByteToWideChar(code_page, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(n), L'\0');
  ::MultiByteToWideChar(code_page, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
  return wide;
}

std::string FromWide(UINT code_page, std::wstring_view wide) {
  if (wide.empty()) return {};
  // Characters the ANSI code page lacks become '?' (the default character).
  int n = ::WideCharToMultiByte(code_page, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                nullptr, nullptr);
  std::string text(static_cast<size_t>(n), '\0');
  ::WideCharToMultiByte(code_page, 0, wide.data(), static_cast<int>(wide.size()), text.data(), n,
                        nullptr, nullptr);
  return text;
}

// Chooses whether a valid surrogate pair is kept or becomes one '?'.
enum class Pairs { kKeep, kOneQuestionMark };

// Unpaired UTF-16 surrogates (from invalid input) become '?'; a valid pair is
// kept, or becomes one '?' where the target has no characters outside the
// basic plane.
std::wstring CleanSurrogates(std::wstring_view wide, Pairs pairs) {
  std::wstring out;
  out.reserve(wide.size());
  for (size_t i = 0; i < wide.size(); ++i) {
    wchar_t c = wide[i];
    bool high = c >= 0xD800 && c <= 0xDBFF, low = c >= 0xDC00 && c <= 0xDFFF;
    // A high surrogate counts as paired only when a low one follows at once. A high surrogate at
    // the very end goes to the else branch and becomes '?'.
    if (high && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 && wide[i + 1] <= 0xDFFF) {
      if (pairs == Pairs::kKeep) {
        out += c;
        out += wide[i + 1];
      } else {
        out += L'?';
      }
      // Skips the low half that has already been handled. Example: L"\xD83D\xDE00x" with
      // kOneQuestionMark gives L"?x".
      ++i;
    } else {
      out += high || low ? L'?' : c;
    }
  }
  return out;
}

}  // namespace

// CP_ACP is the system's ANSI code page at run time, so the result depends on the machine's
// setting.
std::wstring AnsiToWide(std::string_view ansi) {
  std::wstring wide = ToWide(CP_ACP, ansi);
  for (wchar_t& c : wide)
    if (c == 0xFFFD) c = L'?';
  return wide;
}
std::string WideToAnsi(std::wstring_view wide) {
  return FromWide(CP_ACP, CleanSurrogates(wide, Pairs::kOneQuestionMark));
}
std::wstring Utf8ToWide(std::string_view utf8) {
  std::wstring wide = ToWide(CP_UTF8, utf8);
  for (wchar_t& c : wide)
    if (c == 0xFFFD) c = L'?';
  return wide;
}
std::string WideToUtf8(std::wstring_view wide) {
  // UTF-8 can hold any valid pair, so pairs are kept and only lone halves change.
  return FromWide(CP_UTF8, CleanSurrogates(wide, Pairs::kKeep));
}

}  // namespace morvalen::platform::win32

namespace morvalen::platform {

// Both directions pass through UTF-16, so bad input bytes and characters the target lacks both end
// up as '?'.
std::string AnsiToUtf8(std::string_view ansi) { return win32::WideToUtf8(win32::AnsiToWide(ansi)); }
std::string Utf8ToAnsi(std::string_view utf8) { return win32::WideToAnsi(win32::Utf8ToWide(utf8)); }

}  // namespace morvalen::platform
