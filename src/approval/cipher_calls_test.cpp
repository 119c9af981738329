#include "approval/cipher_calls.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace morvalen::approval {
namespace {

// A library that writes what the case says and returns what the case says,
// so the terminal's reading of the buffer is tested against the contract
// alone: cipher text followed by exactly one terminating character, any
// character; the return value carries no meaning.
class ScriptedLibrary final : public CipherLibrary {
 public:
  std::string written;  // put at the start of the buffer
  int result = 0;
  int KrypelEncrypt(const char*, int, char* output) override { return Write(output); }
  int KrypelDecrypt(const char*, int, char* output) override { return Write(output); }

 private:
  int Write(char* output) {
    std::memcpy(output, written.data(), written.size());
    return result;
  }
};

TEST(CipherCallsTest, TheOutputDecidesNotTheReturnValue) {
  struct Case {
    const char* name;
    std::string written;
    int result;
    std::optional<std::string> cipher;  // what EncryptFrame gives
  };
  const Case cases[] = {
      {"terminator '#'", "QUJDRA==#", 0, "QUJDRA=="},
      {"terminator NUL", std::string("QUJDRA==\0", 9), 0, "QUJDRA=="},
      {"terminator NUL, NULs behind it", std::string("QUJDRA==\0\0\0\0", 12), 0, "QUJDRA=="},
      {"returns the output length", "QUJDRA==#", 9, "QUJDRA=="},
      {"returns a negative value but writes", "QUJDRA==#", -1, "QUJDRA=="},
      {"buffer left blank", "", 0, std::nullopt},
      {"buffer left blank, failure returned", "", -2, std::nullopt},
      {"only the terminator", "#", 0, std::nullopt},
      {"only a NUL", std::string("\0", 1), 0, std::nullopt},
  };
  for (const Case& c : cases) {
    ScriptedLibrary library;
    library.written = c.written;
    library.result = c.result;
    EXPECT_EQ(EncryptFrame(library, "0004ABCD"), c.cipher) << c.name;
  }
}

TEST(CipherCallsTest, DecryptedFrameIsTheBufferUpToItsFirstNulOrItsLastNonBlank) {
  struct Case {
    const char* name;
    std::string written;
    int result;
    std::optional<std::string> plain;
  };
  const Case cases[] = {
      {"NUL after the frame", std::string("0004ABCD\0", 9), 0, "0004ABCD"},
      {"no NUL: the blanks of the buffer are not the frame's", "0004ABCD", 0, "0004ABCD"},
      {"returns the output length", std::string("0004ABCD\0", 9), 8, "0004ABCD"},
      {"returns a failure but writes", "0004ABCD", -4, "0004ABCD"},
      {"buffer left blank", "", -4, std::nullopt},
      {"buffer left blank, success returned", "", 0, std::nullopt},
      {"nothing before the NUL", std::string("\0", 1), 0, std::nullopt},
  };
  for (const Case& c : cases) {
    ScriptedLibrary library;
    library.written = c.written;
    library.result = c.result;
    EXPECT_EQ(DecryptFrame(library, "QUJD#"), c.plain) << c.name;
  }
}

}  // namespace
}  // namespace morvalen::approval
