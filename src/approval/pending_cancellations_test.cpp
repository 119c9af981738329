#include "approval/pending_cancellations.h"

#include <gtest/gtest.h>

#include "platform/testing/full_disk_files.h"
#include "platform/testing/temp_root.h"

namespace morvalen::approval {
namespace {

using Frames = std::vector<std::string>;

class PendingCancellationsTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(drive_.files.CreateDirectories("C:\\Morvalen")); }
  std::string File() { return drive_.files.ReadFile(kPendingCancelFile).value_or("<none>"); }
  size_t Leftovers() { return drive_.files.ListDirectory("C:\\Morvalen", "*.tmp").size(); }

  platform::testing::TempDrive drive_;
};

// Two pending at once (a second time-out before the first is confirmed):
// both are kept, in order, across a restart, until each is confirmed.
TEST_F(PendingCancellationsTest, KeepsEveryFrameInOrderUntilItIsConfirmed) {
  PendingCancellations store(drive_.files);
  EXPECT_TRUE(store.Load().empty());
  ASSERT_TRUE(store.Add("0617AAAA*1"));
  ASSERT_TRUE(store.Add("0617BBBB*2"));
  EXPECT_EQ(File(), "0617AAAA*1\r\n0617BBBB*2\r\n");
  EXPECT_EQ(PendingCancellations(drive_.files).Load(), (Frames{"0617AAAA*1", "0617BBBB*2"})) << "the next start";
  ASSERT_TRUE(store.Remove("0617AAAA*1"));
  EXPECT_EQ(store.Load(), Frames{"0617BBBB*2"});
  ASSERT_TRUE(store.Remove("0617ZZZZ*9"));
  EXPECT_EQ(store.Load(), Frames{"0617BBBB*2"}) << "an unknown frame changes nothing";
  ASSERT_TRUE(store.Remove("0617BBBB*2"));
  EXPECT_FALSE(drive_.files.FileExists(kPendingCancelFile)) << "the file goes with the last one";
  EXPECT_EQ(Leftovers(), 0u);
}

TEST_F(PendingCancellationsTest, LinesThatAreNoFrameArePassedOver) {
  ASSERT_TRUE(drive_.files.WriteFile(kPendingCancelFile, "\r\n0617AAAA*1\r\n\r\nnot a frame\r\n\x01\x02\r\n0617BBBB*2"));
  EXPECT_EQ(PendingCancellations(drive_.files).Load(), (Frames{"0617AAAA*1", "0617BBBB*2"}));
}

// A write that cannot be completed leaves the file exactly as it was: no
// cancellation is lost, none is half written.
TEST_F(PendingCancellationsTest, AFullDiskLeavesTheFileAsItWas) {
  PendingCancellations store(drive_.files);
  ASSERT_TRUE(store.Add("0617AAAA*1"));
  ASSERT_TRUE(store.Add("0617BBBB*2"));
  const std::string before = File();
  platform::testing::FullDiskFiles full(drive_.files, 8);
  PendingCancellations on_full_disk(full);
  EXPECT_FALSE(on_full_disk.Add("0617CCCC*3"));
  EXPECT_FALSE(on_full_disk.Remove("0617AAAA*1"));
  EXPECT_EQ(File(), before);
  EXPECT_EQ(Leftovers(), 0u);
}

}  // namespace
}  // namespace morvalen::approval
