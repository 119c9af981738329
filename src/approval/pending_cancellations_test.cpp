#include "approval/pending_cancellations.h"

#include <gtest/gtest.h>

#include "platform/posix/memory_machine_locks.h"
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
  platform::MemoryMachineLocks locks_;
};

// Two pending at once (a second time-out before the first is confirmed):
// both are kept, in order, across a restart, until each is confirmed.
TEST_F(PendingCancellationsTest, KeepsEveryFrameInOrderUntilItIsConfirmed) {
  PendingCancellations store(drive_.files, locks_);
  EXPECT_TRUE(store.Load().empty());
  ASSERT_TRUE(store.Add("0617AAAA*1"));
  ASSERT_TRUE(store.Add("0617BBBB*2"));
  EXPECT_EQ(File(), "0617AAAA*1\r\n0617BBBB*2\r\n");
  EXPECT_EQ(PendingCancellations(drive_.files, locks_).Load(), (Frames{"0617AAAA*1", "0617BBBB*2"})) << "the next start";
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
  EXPECT_EQ(PendingCancellations(drive_.files, locks_).Load(), (Frames{"0617AAAA*1", "0617BBBB*2"}));
}

// A write that cannot be completed leaves the file exactly as it was: no
// cancellation is lost, none is half written.
TEST_F(PendingCancellationsTest, AFullDiskLeavesTheFileAsItWas) {
  PendingCancellations store(drive_.files, locks_);
  ASSERT_TRUE(store.Add("0617AAAA*1"));
  ASSERT_TRUE(store.Add("0617BBBB*2"));
  const std::string before = File();
  platform::testing::FullDiskFiles full(drive_.files, 8);
  PendingCancellations on_full_disk(full, locks_);
  EXPECT_FALSE(on_full_disk.Add("0617CCCC*3"));
  EXPECT_FALSE(on_full_disk.Remove("0617AAAA*1"));
  EXPECT_EQ(File(), before);
  EXPECT_EQ(Leftovers(), 0u);
}

// Marks are words behind the frame: a file of earlier versions (frames
// alone) loads as lines never tried, and a marked line keeps its frame.
TEST_F(PendingCancellationsTest, MarksTravelBehindTheFrameAndOldLinesLoadAsNeverTried) {
  ASSERT_TRUE(drive_.files.WriteFile(kPendingCancelFile, "0617AAAA*1\r\n0617BBBB*2 tries=2\r\n"
                                                         "0617CCCC*3 tries=3 aside=unsettled\r\nnot a frame\r\n"));
  PendingCancellations store(drive_.files, locks_);
  std::vector<PendingLine> lines = store.Lines();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].wire, "0617AAAA*1");
  EXPECT_EQ(lines[0].tries, 0);
  EXPECT_TRUE(lines[0].active());
  EXPECT_EQ(lines[1].wire, "0617BBBB*2");
  EXPECT_EQ(lines[1].tries, 2);
  EXPECT_EQ(lines[2].aside, "unsettled");
  EXPECT_EQ(lines[3].wire, "not a frame");
  EXPECT_TRUE(lines[3].damaged);
  EXPECT_EQ(store.Load(), (Frames{"0617AAAA*1", "0617BBBB*2"})) << "only active lines are sent";

  ASSERT_TRUE(store.Update("0617AAAA*1", [](PendingLine& l) { ++l.tries; }));
  EXPECT_EQ(File(), "0617AAAA*1 tries=1\r\n0617BBBB*2 tries=2\r\n0617CCCC*3 tries=3 aside=unsettled\r\n"
                    "not a frame\r\n");
  PendingLine removed;
  EXPECT_FALSE(store.RemoveNumber(5, &removed));
  ASSERT_TRUE(store.RemoveNumber(3, &removed));
  EXPECT_EQ(removed.wire, "0617CCCC*3");
  EXPECT_EQ(store.Lines().size(), 3u);
}

// While another terminal of the PC holds the file's lock, no change is made.
TEST_F(PendingCancellationsTest, NoChangeWhileAnotherTerminalHoldsTheLock) {
  PendingCancellations store(drive_.files, locks_);
  ASSERT_TRUE(store.Add("0617AAAA*1"));
  platform::MemoryMachineLocks other(locks_.held());
  auto held = other.Take(kPendingCancelLock, std::chrono::milliseconds(0));
  ASSERT_TRUE(held);
  EXPECT_FALSE(store.Add("0617BBBB*2"));
  EXPECT_FALSE(store.Remove("0617AAAA*1"));
  EXPECT_EQ(File(), "0617AAAA*1\r\n");
  held.reset();
  EXPECT_TRUE(store.Add("0617BBBB*2"));
}

}  // namespace
}  // namespace morvalen::approval
