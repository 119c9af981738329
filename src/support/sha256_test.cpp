#include "support/sha256.h"

#include <gtest/gtest.h>

namespace morvalen::support {
namespace {

// Published test vectors: the empty text, one block, a text whose padding
// needs a second block, and a long text fed in pieces that straddle blocks.
TEST(Sha256, KnownDigests) {
  struct Case {
    std::string text;
    std::size_t piece;
    const char* digest;
  } cases[] = {
      {"", 1, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", 1, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", 5,
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000000, 'a'), 997, "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 20));
    Sha256 hash;
    for (std::size_t at = 0; at < c.text.size(); at += c.piece) hash.Update(std::string_view(c.text).substr(at, c.piece));
    EXPECT_EQ(hash.HexDigest(), c.digest);
    EXPECT_EQ(Sha256Hex(c.text), c.digest);
  }
}

}  // namespace
}  // namespace morvalen::support
