#include "approval/telegram_frame.h"

#include <gtest/gtest.h>

#include "approval/ansi_text.h"
#include "platform/text_codec.h"

namespace morvalen::approval {
namespace {

TEST(TelegramFrameTest, PlainLengthFieldCountsCharacters) {
  const std::string teacher = platform::Utf8ToAnsi("김선생");  // three syllables, six bytes
  struct Case {
    const char* name;
    std::string body;
    std::string length;
  };
  const Case cases[] = {
      {"transaction body", std::string(450, 'A'), "0450"},
      {"transaction body with a Hangul teacher name", std::string(216, 'A') + teacher + std::string(228, ' '),
       "0447"},
      {"login body", std::string(200, ' '), "0200"},
  };
  for (const Case& c : cases) {
    std::string frame = BuildPlainFrame(c.body);
    EXPECT_EQ(frame.substr(0, 4), c.length) << c.name;
    EXPECT_EQ(frame.substr(4), c.body) << c.name;
  }
}

TEST(TelegramFrameTest, WireFrameIsByteLengthAndCipherTextWithNothingAfter) {
  const std::string cipher(608, 'Q');
  EXPECT_EQ(BuildWireFrame(cipher), "0608" + cipher);
}

TEST(WireFrameAssemblerTest, CollectsAFrameThatArrivesInPieces) {
  const std::string frame = "0010ABCDEFGHIJ";
  struct Case {
    const char* name;
    std::vector<std::string> pieces;
    std::string cipher;
  };
  const Case cases[] = {
      {"whole", {frame}, "ABCDEFGHIJ"},
      {"split inside the length", {"00", "10ABC", "DEFGHIJ"}, "ABCDEFGHIJ"},
      {"split inside the cipher text", {"0010ABCD", "EFG", "HIJ"}, "ABCDEFGHIJ"},
      {"blanks before and after", {"  0010ABCDEFGHIJ  "}, "ABCDEFGHIJ"},
      {"bytes past the announced length", {"0010ABCDEFGHIJ", "0010XYZ"}, "ABCDEFGHIJ"},
  };
  for (const Case& c : cases) {
    WireFrameAssembler assembler;
    for (size_t i = 0; i < c.pieces.size(); ++i) {
      auto state = assembler.Feed(c.pieces[i]);
      if (i + 1 < c.pieces.size() && state == WireFrameAssembler::State::kComplete) break;
    }
    ASSERT_EQ(assembler.state(), WireFrameAssembler::State::kComplete) << c.name;
    EXPECT_EQ(assembler.CipherText(), c.cipher) << c.name;
  }
  // Byte by byte: complete exactly with the last byte.
  WireFrameAssembler bytewise;
  for (size_t i = 0; i < frame.size(); ++i) {
    auto state = bytewise.Feed(frame.substr(i, 1));
    EXPECT_EQ(state == WireFrameAssembler::State::kComplete, i + 1 == frame.size()) << i;
  }
  EXPECT_EQ(bytewise.CipherText(), "ABCDEFGHIJ");
}

TEST(WireFrameAssemblerTest, KeepsAtMostTheBufferAndWaitsForAnAnnouncedFrame) {
  WireFrameAssembler announced;
  EXPECT_EQ(announced.Feed("1997x"), WireFrameAssembler::State::kIncomplete);
  EXPECT_EQ(announced.CipherText(), "x");
  WireFrameAssembler flood;
  EXPECT_EQ(flood.Feed("09"), WireFrameAssembler::State::kIncomplete);
  EXPECT_EQ(flood.Feed(std::string(2500, 'Z')), WireFrameAssembler::State::kComplete);
  EXPECT_EQ(flood.CipherText(), std::string(kMaxWireFrame - 4, 'Z'));
  WireFrameAssembler blanks;
  EXPECT_EQ(blanks.Feed("     "), WireFrameAssembler::State::kIncomplete);
  EXPECT_EQ(blanks.LengthField(), "");
  EXPECT_TRUE(blanks.empty());
  EXPECT_EQ(blanks.Feed(std::string(kMaxWireFrame, ' ')), WireFrameAssembler::State::kComplete);
  WireFrameAssembler hint;
  EXPECT_EQ(hint.Feed("ab!?CIPHER"), WireFrameAssembler::State::kIncomplete) << "no end known without digits";
  EXPECT_EQ(hint.CipherText(), "CIPHER");
  WireFrameAssembler stray;
  EXPECT_EQ(stray.Feed("0010ABCDEFGHIJ" + std::string(3000, 'x')), WireFrameAssembler::State::kComplete);
  EXPECT_EQ(stray.CipherText(), "ABCDEFGHIJ");
}

}  // namespace
}  // namespace morvalen::approval
