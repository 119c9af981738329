// The simulator's side of the cipher text format.
#include "approval/krypel/krypel_known_answer.h"

#include <gtest/gtest.h>

#include "approval/cipher_calls.h"
#include "approval/telegram_frame.h"
#include "approval/transaction_telegram.h"
#include "common/value_encoding.h"
#include "openssl_aead.h"
#include "openssl_cipher_library.h"

namespace morvalen::krypel {
namespace {

// Sealing with the fixed key and nonce must reproduce the stored cipher text exactly; opening
// takes that text followed by kTerminator and gives back the plain text.
TEST(KrypelFormatTest, KnownAnswer) {
  tools::OpenSslAead aead;
  EXPECT_EQ(SealText(aead, known_answer::TheKey(), known_answer::TheNonce(), known_answer::kPlain),
            known_answer::kCipherText);
  EXPECT_EQ(OpenText(aead, known_answer::TheKey(), std::string(known_answer::kCipherText) + kTerminator),
            known_answer::kPlain);
}

TEST(KrypelFormatTest, DamagedForeignOrMalformedTextsDoNotOpen) {
  tools::OpenSslAead aead;
  const Key key = known_answer::TheKey();
  Key other = key;
  // Flips one bit of the key, so a text sealed under the original must not open.
  other[0] ^= 1;
  std::string flipped(known_answer::kCipherText);
  // Replaces the character at index 20 with a different one, whatever it was.
  flipped[20] = flipped[20] == 'A' ? 'B' : 'A';
  // A tampered text, an empty one, one too short to hold a nonce and tag, one that is not base64,
  // and a truncated prefix.
  const std::string cases[] = {flipped, "", "AAAA", "not base64!", std::string(known_answer::kCipherText.substr(0, 40))};
  for (const std::string& text : cases) EXPECT_FALSE(OpenText(aead, key, text)) << text;
  EXPECT_FALSE(OpenText(aead, other, known_answer::kCipherText));
}

// The cipher text's length tells nothing about the plain text but its length:
// a frame of blanks and a frame without a repeated byte seal alike.
TEST(KrypelFormatTest, CipherLengthDependsOnlyOnThePlainLength) {
  tools::OpenSslAead aead;
  std::string varied;
  // 204 printable characters from a stride-7 walk over 90 characters, the same length as the other
  // two cases (4 + 200).
  for (int i = 0; i < 204; ++i) varied += static_cast<char>('!' + (i * 7) % 90);
  const std::string cases[] = {"0200" + std::string(200, ' '), "0200" + std::string(200, '0'), varied};
  for (const std::string& plain : cases) {
    auto text = SealText(aead, known_answer::TheKey(), known_answer::TheNonce(), plain);
    ASSERT_TRUE(text);
    // Base64 length of nonce, plain text and tag: four characters per started group of three
    // bytes.
    EXPECT_EQ(text->size(), 4 * ((kNonceSize + plain.size() + kTagSize + 2) / 3)) << plain.substr(0, 8);
    EXPECT_EQ(OpenText(aead, known_answer::TheKey(), *text), plain);
  }
}

TEST(KrypelFormatTest, KeysAreSixtyFourHexDigits) {
  // Surrounding blanks are allowed, and upper- and lower-case hex digits are both accepted.
  EXPECT_TRUE(ParseKey(" " + std::string(64, 'a') + " "));
  EXPECT_TRUE(ParseKey(std::string(32, 'F') + std::string(32, '0')));
  EXPECT_FALSE(ParseKey(std::string(63, 'a')));
  EXPECT_FALSE(ParseKey(std::string(63, 'a') + "g"));
  EXPECT_FALSE(ParseKey(""));
}

// Every message draws a fresh nonce, and the largest telegram of the protocol
// (a fully filled "0200" answer of 978 bytes) fits the 2000-byte buffers and a
// four-character length field.
TEST(KrypelFormatTest, FreshNoncesAndTheLargestTelegramFitsTheBuffers) {
  tools::OpenSslCipherLibrary cipher(known_answer::TheKey());
  approval::TransactionFields f;
  f.MsgType = "0200";
  f.CardData = "9410123456781234=25121010000000000000";
  f.StudentName = "ABCDEFGHIJ";
  f.SchoolName = std::string(40, 'S');
  f.MessageText = std::string(32, 'M');
  approval::CareEntitlements entries;
  for (int k = 0; k < 9; ++k)
    entries[k] = {"C0" + std::to_string(k), "123456", std::string(20, 'a' + k), "T12345678" + std::to_string(k),
                  std::string(10, 'A' + k)};
  // Every field is filled to its width, so the length characters are 978 - 4 = 974.
  const std::string frame = "0974" + approval::FormatTransactionBody(f) + approval::FormatCareAppendix(entries);
  ASSERT_EQ(frame.size(), 978u);
  auto first = approval::EncryptFrame(cipher, frame), second = approval::EncryptFrame(cipher, frame);
  ASSERT_TRUE(first && second);
  // The same frame encrypted twice differs because each call draws a new nonce.
  EXPECT_NE(*first, *second);
  const std::string wire = approval::BuildWireFrame(*first);
  // The wire frame opens with the cipher text length in decimal; matching four characters means
  // that length has four digits.
  EXPECT_EQ(wire.substr(0, 4), std::to_string(first->size()));
  EXPECT_LE(wire.size(), approval::kMaxWireFrame);
  EXPECT_EQ(approval::DecryptFrame(cipher, *first), frame);
}

}  // namespace
}  // namespace morvalen::krypel
