#include "platform/win32/console_text.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace morvalen {
namespace {

// The console's characters from `from` on, as many as `count`.
std::wstring ConsoleCharacters(HANDLE console, COORD from, DWORD count) {
  std::wstring text(count, L' ');
  DWORD read = 0;
  if (!::ReadConsoleOutputCharacterW(console, text.data(), count, from, &read)) return L"<unreadable>";
  text.resize(read);
  return text;
}

// Korean text reaches a console as the characters it is, whatever its code
// page; UTF-8 bytes written raw would show as other characters.
TEST(ConsoleText, KoreanShowsOnAConsoleAsItsCharacters) {
  ::FreeConsole();
  if (!::AllocConsole()) GTEST_SKIP() << "no console can be made here";
  ::SetConsoleOutputCP(949);
  const HANDLE console = ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                       nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(console, INVALID_HANDLE_VALUE);
  CONSOLE_SCREEN_BUFFER_INFO before{};
  ASSERT_TRUE(::GetConsoleScreenBufferInfo(console, &before));
  const int descriptor = ::_open_osfhandle(reinterpret_cast<intptr_t>(console), _O_WRONLY | _O_BINARY);
  ASSERT_GE(descriptor, 0);
  std::FILE* stream = ::_fdopen(descriptor, "wb");
  ASSERT_NE(stream, nullptr);

  EXPECT_TRUE(platform::win32::WriteConsoleText(stream, "업데이트 내용 : 1.0.0.1"));
  // A wide character may take two cells, each of which reads as it.
  std::wstring shown;
  for (wchar_t c : ConsoleCharacters(console, before.dwCursorPosition, 40))
    if (shown.empty() || shown.back() != c) shown += c;
  EXPECT_EQ(shown.substr(0, 7), L"업데이트 내용");
  std::fclose(stream);
  ::FreeConsole();
}

TEST(ConsoleText, AFileIsNoConsoleAndGetsNothing) {
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  EXPECT_FALSE(platform::win32::WriteConsoleText(file, "업데이트"));
  EXPECT_EQ(std::ftell(file), 0);
  std::fclose(file);
}

}  // namespace
}  // namespace morvalen
