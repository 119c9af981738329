/*
 * Checks the day's log file as written to the host disk, a log folder that cannot be created, and
 * how each secret field is masked by exchange and direction with the frame's width kept.
 */
#include "approval/telegram_log.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/testing/fake_clock.h"
#include "platform/testing/temp_root.h"

namespace morvalen::approval {
namespace {

// Reads the file straight from the host path, bypassing FileSystem, so the exact bytes, CR LF
// included, are compared.
std::string ReadHost(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(TelegramLogTest, FirstLineOfTheDayCreatesTheFileLaterLinesAppend) {
  platform::testing::TempDrive drive;
  platform::testing::FakeClock clock;  // 2026-12-16 14:03:05
  ASSERT_TRUE(drive.files.CreateDirectories("C:\\Morvalen"));
  // Both frames are shorter than 55 bytes, so nothing in them is masked.
  ASSERT_TRUE(LogTelegram(drive.files, clock, kSendPrefix, "0010ABCDEFGHIJ", Exchange::kLogin, Direction::kRequest));
  // 62 seconds after 14:03:05 gives the second line's 14:04:07, in the same file.
  clock.Advance(std::chrono::seconds(62));
  ASSERT_TRUE(LogTelegram(drive.files, clock, kResponsePrefix, "0003XYZ", Exchange::kLogin, Direction::kResponse));
  EXPECT_EQ(ReadHost(drive.root.path() / "Morvalen/Log/20261216.log"),
            "[ Send 14:03:05 ] 0010ABCDEFGHIJ\r\n[ Resp 14:04:07 ] 0003XYZ\r\n");
}

TEST(TelegramLogTest, WriteLogTextReportsAFolderItCannotCreate) {
  platform::testing::TempDrive drive;
  // A file at the path of the log folder's parent makes creating the folder fail.
  ASSERT_TRUE(drive.files.WriteFile("C:\\Morvalen", "a file where the folder belongs"));
  EXPECT_FALSE(WriteLogText(drive.files, "line", "C:\\Morvalen\\Log\\", "20261216.log"));
}

// Puts "0450" and the type field at the front, pads with blanks to size and writes field at
// offset. replace writes the whole field even past size, so the frame grows to hold it.
std::string Frame(std::string_view type, size_t offset, std::string_view field, size_t size) {
  std::string frame = "0450" + std::string(type);
  frame.resize(size, ' ');
  frame.replace(offset, field.size(), field);
  return frame;
}

// Masking follows the exchange and the direction, never the frame's own type
// field, which a server may fill as it likes.
TEST(TelegramLogTest, SecretsAreMaskedWithTheirWidthsKept) {
  const std::string auth = "SECRET-AUTH-42";
  // 24 bytes of track data and 13 blanks fill the 37 bytes of card data.
  const std::string card = "9410123456781234=2512101" + std::string(13, ' ');
  const std::string store = "STORE NAME 02-555-0100 ADDRESS";
  constexpr auto kLogin = Exchange::kLogin, kTransaction = Exchange::kTransaction;
  constexpr auto kRequest = Direction::kRequest, kResponse = Direction::kResponse;
  struct Case {
    const char* name;
    Exchange exchange;
    Direction direction;
    std::string frame;
    size_t offset;
    std::string expected;  // what stands at offset in the logged line
  };
  // Where the field lands decides which mask applies in a login answer: at 55 the three unread
  // bytes, at 58 the store block kept in the clear, at 130 the gap. There "SECRET-AUTH-42" gives
  // 14 '*'.
  const Case cases[] = {
      {"login authentication number", kLogin, kRequest, Frame("0100", 55, auth, 204), 55, std::string(149, '*')},
      {"login request of another type field", kLogin, kRequest, Frame("9999", 55, auth, 204), 55,
       std::string(149, '*')},
      {"login response echoing 0100 keeps its store block", kLogin, kResponse, Frame("0100", 58, store, 313), 58,
       store},
      {"login response echoing the request header", kLogin, kResponse, Frame("0100", 55, auth.substr(0, 3), 313),
       55, "***"},
      {"login response with something in the store block's unused gap", kLogin, kResponse,
       Frame("0100", 130, auth, 313), 130, std::string(14, '*')},
      {"card inquiry card data", kTransaction, kRequest, Frame("0200", 72, card, 454), 72,
       "94101234****1234********" + std::string(13, ' ')},
      {"approval card data", kTransaction, kRequest, Frame("0500", 72, card.substr(0, 16), 454), 72,
       "94101234****1234" + std::string(21, ' ')},
      {"cancellation card data", kTransaction, kRequest, Frame("0600", 72, card.substr(0, 16), 454), 72,
       "94101234****1234"},
      {"balance inquiry card data", kTransaction, kRequest, Frame("0700", 72, card.substr(0, 16), 454), 72,
       "94101234****1234"},
      {"response card data", kTransaction, kResponse, Frame("0500", 72, card.substr(0, 16), 454), 72,
       "94101234****1234"},
      {"response of another type field", kTransaction, kResponse, Frame("0100", 72, card.substr(0, 16), 454), 72,
       "94101234****1234"},
      {"frame cut inside the card data", kTransaction, kResponse, Frame("0500", 72, card.substr(0, 16), 82), 72,
       "94101234**"},
  };
  for (const Case& c : cases) {
    std::string masked = MaskTelegramForLog(c.frame, c.exchange, c.direction);
    EXPECT_EQ(masked.size(), c.frame.size()) << c.name;
    EXPECT_EQ(masked.substr(c.offset, c.expected.size()), c.expected) << c.name;
    // The bytes before offset, the type field included, come out unchanged.
    EXPECT_EQ(masked.substr(0, c.offset), c.frame.substr(0, c.offset)) << c.name;
  }
  // A frame shorter than every masked offset comes out as it went in.
  EXPECT_EQ(MaskTelegramForLog("01", kLogin, kRequest), "01");
}

}  // namespace
}  // namespace morvalen::approval
