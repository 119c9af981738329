/*
 * Runs CheckServerPath over one table of paths, grouped by expected result. On a mismatch it
 * prints the path converted back to UTF-8, with both the expected and the actual problem as text.
 */
#include "protocol/server_path_check.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/text_codec.h"

namespace morvalen::protocol {
namespace {

using P = ServerPathProblem;

// In the length cases "C:\" counts 3, so 256 letters make 259 and pass. 253 letters plus the four
// Korean characters (eight bytes) make 260 and fail, while 252 plus them make 259.
TEST(ServerPathCheck, ClassifiesPaths) {
  // This is converted to the ANSI code page so that the cases test the double-byte counting and
  // segment splitting, not UTF-8 bytes.
  const std::string korean = platform::Utf8ToAnsi("업데이트");  // four characters, eight bytes
  struct Case {
    // The path is a std::string so that a case built with an explicit length, 19, keeps its
    // embedded NUL.
    std::string path;
    ServerPathProblem expected;
  } cases[] = {
      {"C:\\Morvalen\\Update\\Tollex.exe", P::kNone},
      {"d:/Morvalen/x.ini", P::kNone},
      {"\\\\server\\share\\Morvalen\\x.dll", P::kNone},
      {"C:\\Morvalen\\" + korean + "\\" + korean + ".ini", P::kNone},
      {"C:\\Morvalen\\.\\x.ini", P::kNone},
      {"C:\\Morvalen\\console\\CONSOLE.txt", P::kNone},  // only the exact device names
      {"C:\\Morvalen\\COM0", P::kNone},
      // Relative or drive-relative: would land below the working folder.
      {"Morvalen\\x.ini", P::kNotAbsolute},
      {"\\Morvalen\\x.ini", P::kNotAbsolute},
      {"C:Morvalen\\x.ini", P::kNotAbsolute},
      {"C:", P::kNotAbsolute},
      {"", P::kNotAbsolute},
      {"\\\\server", P::kNotAbsolute},
      {"\\\\server\\\\x", P::kNotAbsolute},
      {"\\\\?\\C:\\x.ini", P::kNotAbsolute},
      {"\\\\.\\COM1", P::kNotAbsolute},
      {"1:\\x.ini", P::kNotAbsolute},
      {"C:\\", P::kNoName},
      {"\\\\server\\share\\", P::kNoName},
      // Climbing out.
      {"C:\\Morvalen\\..\\Windows\\System32\\x.dll", P::kClimbsOut},
      {"C:\\..", P::kClimbsOut},
      {"\\\\server\\share\\..\\other\\x", P::kClimbsOut},
      {"C:/Morvalen/../x", P::kClimbsOut},
      {"C:\\Morvalen\\...\\x", P::kClimbsOut},
      // Characters Windows does not allow in names.
      {"C:\\Morvalen\\a<b.txt", P::kInvalidCharacter},
      {"C:\\Morvalen\\a>b.txt", P::kInvalidCharacter},
      {"C:\\Morvalen\\a:b.txt", P::kInvalidCharacter},
      {"C:\\Morvalen\\x.txt:stream", P::kInvalidCharacter},
      {"C:\\Morvalen\\a\"b.txt", P::kInvalidCharacter},
      {"C:\\Morvalen\\a|b.txt", P::kInvalidCharacter},
      {"C:\\Morvalen\\a?.txt", P::kInvalidCharacter},
      {"C:\\Morvalen\\*.txt", P::kInvalidCharacter},
      {std::string("C:\\Morvalen\\a\tb.txt"), P::kInvalidCharacter},
      {std::string("C:\\Morvalen\\a\0b.txt", 19), P::kInvalidCharacter},
      {"\\\\server\\share:\\x", P::kInvalidCharacter},
      // Devices.
      {"C:\\Morvalen\\CON", P::kDeviceName},
      {"C:\\Morvalen\\nul.txt", P::kDeviceName},
      {"C:\\Morvalen\\Aux.tar.gz", P::kDeviceName},
      {"C:\\Morvalen\\PRN", P::kDeviceName},
      {"C:\\Morvalen\\com1", P::kDeviceName},
      {"C:\\Morvalen\\LPT9.log", P::kDeviceName},
      {"C:\\NUL\\x.txt", P::kDeviceName},
      {"C:\\Morvalen\\CON .txt", P::kDeviceName},
      // Length: 259 characters fit, 260 do not; a Korean character counts once.
      {"C:\\" + std::string(256, 'a'), P::kNone},
      {"C:\\" + std::string(257, 'a'), P::kTooLong},
      {"C:\\" + std::string(253, 'a') + korean, P::kTooLong},
      {"C:\\" + std::string(252, 'a') + korean, P::kNone},
  };
  for (const auto& c : cases) {
    // The streamed message is evaluated only when the expectation fails, so the second
    // CheckServerPath call runs only then.
    EXPECT_EQ(CheckServerPath(c.path), c.expected)
        << "path \"" << platform::AnsiToUtf8(c.path) << "\": expected " << ServerPathProblemText(c.expected)
        << ", got " << ServerPathProblemText(CheckServerPath(c.path));
  }
}

}  // namespace
}  // namespace morvalen::protocol
