/*
 * Checks how the frames are built, how WireFrameAssembler collects, bounds and cuts what arrives,
 * and the order in which OpenArrived tries the whole cipher text and the announced cut.
 */
#include "approval/telegram_frame.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "common/ansi_text.h"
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
  // The Hangul case is 216 + 3 + 228 = 447 characters, though its syllables take six bytes, so the
  // plain length counts characters, not bytes.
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
  // 608 has three digits, so the wire length is zero-filled to four.
  const std::string cipher(608, 'Q');
  EXPECT_EQ(BuildWireFrame(cipher), "0608" + cipher);
}

TEST(WireFrameAssemblerTest, CollectsAFrameThatArrivesInPiecesAndNeverCutsIt) {
  const std::string frame = "0010ABCDEFGHIJ";
  struct Case {
    const char* name;
    std::vector<std::string> pieces;
    std::string cipher;     // everything after the length field
    std::string announced;  // cut at the announced count, when more arrived
  };
  // Blanks around the frame are skipped or trimmed, not taken as bytes past it, so there is no
  // cut. "bytes past" has 21 bytes against 4 + 10, and "understated" has 14 against 4 + 4, so each
  // gets a cut.
  const Case cases[] = {
      {"whole", {frame}, "ABCDEFGHIJ", ""},
      {"split inside the length", {"00", "10ABC", "DEFGHIJ"}, "ABCDEFGHIJ", ""},
      {"split inside the cipher text", {"0010ABCD", "EFG", "HIJ"}, "ABCDEFGHIJ", ""},
      {"blanks before and after", {"  0010ABCDEFGHIJ  "}, "ABCDEFGHIJ", ""},
      {"bytes past the announced length", {"0010ABCDEFGHIJ", "0010XYZ"}, "ABCDEFGHIJ0010XYZ", "ABCDEFGHIJ"},
      {"understated length", {"0004ABCDEFGHIJ"}, "ABCDEFGHIJ", "ABCD"},
  };
  for (const Case& c : cases) {
    WireFrameAssembler assembler;
    for (const std::string& piece : c.pieces) assembler.Feed(piece);
    EXPECT_TRUE(assembler.ReachedAnnounced()) << c.name;
    EXPECT_EQ(assembler.CipherText(), c.cipher) << c.name;
    EXPECT_EQ(assembler.AnnouncedCipherText(), c.announced) << c.name;
  }
  // Byte by byte: the announced count is in exactly with the last byte.
  WireFrameAssembler bytewise;
  // Four length characters plus ten cipher bytes: the count is reached only with the fourteenth
  // byte.
  for (size_t i = 0; i < frame.size(); ++i) {
    bytewise.Feed(frame.substr(i, 1));
    EXPECT_EQ(bytewise.ReachedAnnounced(), i + 1 == frame.size()) << i;
  }
  EXPECT_EQ(bytewise.CipherText(), "ABCDEFGHIJ");
}

TEST(WireFrameAssemblerTest, KeepsAtMostTheBufferAndTakesALengthWithoutDigitsAsNoHint) {
  WireFrameAssembler announced;
  // 1997 bytes are announced but one has arrived, so the count is not reached; the cipher text is
  // still everything after the length field.
  announced.Feed("1997x");
  EXPECT_FALSE(announced.ReachedAnnounced());
  EXPECT_EQ(announced.CipherText(), "x");
  WireFrameAssembler flood;
  flood.Feed("09");
  EXPECT_FALSE(flood.full());
  // 2502 bytes are offered but only 2000 are kept: "09ZZ" becomes the length field and 1996 Z's
  // remain.
  flood.Feed(std::string(2500, 'Z'));
  EXPECT_TRUE(flood.full());
  EXPECT_EQ(flood.CipherText(), std::string(kMaxWireFrame - 4, 'Z'));
  WireFrameAssembler blanks;
  blanks.Feed("     ");
  EXPECT_EQ(blanks.LengthField(), "");
  EXPECT_TRUE(blanks.empty());
  // 2005 skipped blanks pass the bound, so a run of blanks alone also ends the frame.
  blanks.Feed(std::string(kMaxWireFrame, ' '));
  EXPECT_TRUE(blanks.full());
  WireFrameAssembler hint;
  hint.Feed("ab!?CIPHER");
  EXPECT_TRUE(hint.ReachedAnnounced()) << "without digits, every arrival is worth a try";
  EXPECT_EQ(hint.CipherText(), "CIPHER");
  EXPECT_EQ(hint.AnnouncedCipherText(), "");
}

// The whole cipher text is tried first; the announced cut only when the
// whole does not open, so an understated length never spoils an answer and a
// stray tail behind a whole frame does not either.
TEST(WireFrameAssemblerTest, OpensTheWholeCipherTextFirstAndTheAnnouncedCutOnlyAfter) {
  auto open = [](std::string_view text) -> std::optional<std::string> {
    if (text == "ABCDEFGHIJ") return "plain";
    return std::nullopt;
  };
  struct Case {
    const char* name;
    std::string arrived;
    std::optional<std::string> plain;
  };
  // In "stray tail" the whole fails, but 21 > 14 bytes arrived, so the cut opens. In "cut short"
  // and "garbage" the whole fails and no more arrived than announced (12 ≤ 14, 12 ≤ 12), which
  // gives nullopt. In "overstated" the whole opens.
  const Case cases[] = {
      {"exact", "0010ABCDEFGHIJ", "plain"},
      {"understated", "0004ABCDEFGHIJ", "plain"},
      {"stray tail", "0010ABCDEFGHIJ0010XYZ", "plain"},
      {"overstated", "0999ABCDEFGHIJ", "plain"},
      {"cut short", "0010ABCDEFGH", std::nullopt},
      {"garbage", "0008!!!!!!!!", std::nullopt},
  };
  for (const Case& c : cases) {
    WireFrameAssembler frame;
    frame.Feed(c.arrived);
    EXPECT_EQ(OpenArrived(frame, open), c.plain) << c.name;
  }
}

}  // namespace
}  // namespace morvalen::approval
