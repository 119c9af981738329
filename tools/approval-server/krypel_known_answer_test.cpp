// The simulator's side of the cipher text format.
#include "approval/krypel/krypel_known_answer.h"

#include <gtest/gtest.h>

#include "approval/cipher_calls.h"
#include "approval/transaction_telegram.h"
#include "common/value_encoding.h"
#include "openssl_aead.h"
#include "openssl_cipher_library.h"

namespace morvalen::krypel {
namespace {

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
  other[0] ^= 1;
  std::string flipped(known_answer::kCipherText);
  flipped[20] = flipped[20] == 'A' ? 'B' : 'A';
  const std::string cases[] = {flipped, "", "AAAA", "not base64!", std::string(known_answer::kCipherText.substr(0, 40))};
  for (const std::string& text : cases) EXPECT_FALSE(OpenText(aead, key, text)) << text;
  EXPECT_FALSE(OpenText(aead, other, known_answer::kCipherText));
}

TEST(KrypelFormatTest, PackingRoundTripsAndRejectsDamage) {
  const std::string cases[] = {"", "a", "aa", "aaa", std::string(131, ' '), std::string(300, '0') + "x",
                               std::string(129, 'q') + "AB", [] {
                                 std::string s;
                                 for (int i = 0; i < 400; ++i) s += static_cast<char>(i * 7);
                                 return s;
                               }()};
  for (const std::string& plain : cases) EXPECT_EQ(Unpack(Pack(plain)), plain) << plain.size();
  EXPECT_FALSE(Unpack("\x05" "abc"));  // literal run longer than what follows
  EXPECT_FALSE(Unpack("\x90"));        // repeat without its byte
}

TEST(KrypelFormatTest, KeysAreSixtyFourHexDigits) {
  EXPECT_TRUE(ParseKey(" " + std::string(64, 'a') + " "));
  EXPECT_TRUE(ParseKey(std::string(32, 'F') + std::string(32, '0')));
  EXPECT_FALSE(ParseKey(std::string(63, 'a')));
  EXPECT_FALSE(ParseKey(std::string(63, 'a') + "g"));
  EXPECT_FALSE(ParseKey(""));
}

// Every message draws a fresh nonce, and the largest telegram of the protocol
// (a full "0200" answer of 978 bytes) stays within a four-character length.
TEST(KrypelFormatTest, FreshNoncesAndTheLargestTelegramFitsTheLengthField) {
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
  const std::string frame = "0974" + approval::FormatTransactionBody(f) + approval::FormatCareAppendix(entries);
  ASSERT_EQ(frame.size(), 978u);
  auto first = approval::EncryptFrame(cipher, frame), second = approval::EncryptFrame(cipher, frame);
  ASSERT_TRUE(first && second);
  EXPECT_NE(*first, *second);
  EXPECT_LT(first->size(), 1000u) << "cipher text needs a five-character length";
  EXPECT_EQ(approval::DecryptFrame(cipher, *first), frame);
}

}  // namespace
}  // namespace morvalen::krypel
