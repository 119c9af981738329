/*
 * Checks listing, table and dropping against a pending file of frames built with the fake cipher.
 * SetUp makes the folder and writes a settings value on the drive that frame building is given.
 * Cancellation builds an auto-cancel body, seals it with FakeCipher and wraps it as a wire frame,
 * the form a stored line holds, so cipher_ decodes it back. The test then writes lines with tries
 * and aside fields, lists them and drops one.
 */
#include "support/pending_list.h"

#include <gtest/gtest.h>

#include "approval/pending_cancellations.h"
#include "approval/telegram_frame.h"
#include "approval/terminal_settings.h"
#include "approval/testing/fake_cipher.h"
#include "approval/transaction_telegram.h"
#include "platform/posix/memory_machine_locks.h"
#include "platform/testing/fake_clock.h"
#include "platform/testing/temp_root.h"

namespace morvalen::support {
namespace {

class PendingListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(drive_.files.CreateDirectories("C:\\Morvalen"));
    ASSERT_TRUE(approval::PutIniValue(drive_.files, "ComInfo", "Number", "000123456789", approval::kSettingsFile));
  }
  std::string Cancellation(std::string_view card, std::string_view amount) {
    approval::TransactionInputs in;
    in.card_number = card;
    in.amount = amount;
    std::string plain = approval::BuildPlainFrame(
        approval::BuildTransactionBody(drive_.files, clock_, approval::TelegramSource::kAutoCancel, in));
    return approval::BuildWireFrame(approval::testing::FakeCipher::Seal(plain));
  }

  platform::testing::TempDrive drive_;
  platform::testing::FakeClock clock_;
  approval::testing::FakeCipher cipher_;
  platform::MemoryMachineLocks locks_;
};

// Every line is listed, readable or not, with the card masked as in the log;
// dropping one removes only it and leaves in the day's log who did it.
TEST_F(PendingListTest, ListsEveryLineAndDropsOneWithWhoDidIt) {
  const std::string first = Cancellation("9410123456781234", "100000");
  const std::string second = Cancellation("9410555566667777", "30000");
  ASSERT_TRUE(drive_.files.WriteFile(approval::kPendingCancelFile,
                                     first + " tries=1\r\n" + second + " tries=1 aside=approved\r\n0617ZZ*1\r\n"));
  std::vector<PendingRow> rows = ListPending(cipher_, drive_.files, locks_);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].card, "94101234****1234");
  EXPECT_EQ(rows[0].amount, "0000100000");
  // The date is the fake clock's time when the frame was built; the log note below carries the
  // same time.
  EXPECT_EQ(rows[0].date, "20261216 140305");
  EXPECT_EQ(rows[0].state, "pending");
  EXPECT_EQ(rows[1].state, "set aside (approved)");
  EXPECT_EQ(rows[2].card, "-") << "a line that does not decode is listed all the same";
  std::vector<std::string> table = PendingTable(rows);
  // The heading plus one line for each of the three rows.
  ASSERT_EQ(table.size(), 4u);
  // Columns are 4, 17, 18, 12 and 7 wide: "1" gets three spaces, the 15-character date two, the
  // 16-character card two, the 10 digits two, and tries "1" six.
  EXPECT_EQ(table[1], "1   20261216 140305  94101234****1234  0000100000  1      pending");
  // No line of the table, heading included, shows a full card number.
  for (const std::string& line : table) EXPECT_EQ(line.find("9410123456781234"), std::string::npos);

  // With three lines in the file, number 4 is refused.
  EXPECT_FALSE(DropPending(cipher_, drive_.files, locks_, clock_, 4, "Kim").dropped);
  DropResult dropped = DropPending(cipher_, drive_.files, locks_, clock_, 2, "Kim");
  ASSERT_TRUE(dropped.dropped) << dropped.message;
  EXPECT_EQ(drive_.files.ReadFile(approval::kPendingCancelFile).value_or(""),
            first + " tries=1\r\n0617ZZ*1\r\n");
  // The note goes to the log of the clock's day and describes the removed line, its set-aside
  // state included.
  EXPECT_NE(drive_.files.ReadFile("C:\\Morvalen\\Log\\20261216.log")
                .value_or("")
                .find("[ E    14:03:05 ] pending automatic cancellation 2 dropped by Kim: card 94105555****7777, "
                      "amount 0000030000, made 20261216 140305, tries 1, set aside (approved)"),
            std::string::npos);
}

}  // namespace
}  // namespace morvalen::support
