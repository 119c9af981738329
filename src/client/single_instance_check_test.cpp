/*
 * Tests CheckSingleInstance with MemorySingleInstance objects that share one Names set, each
 * playing a separate process that claims from the same table. A RecordingMessageBoxes keeps every
 * box that is shown.
 */
#include "client/single_instance_check.h"

#include <gtest/gtest.h>

#include "platform/posix/memory_single_instance.h"
#include "platform/posix/recording_message_boxes.h"
#include "platform/text_codec.h"

namespace morvalen::client {
namespace {

constexpr const char* kTollex = "C:\\Morvalen\\Update\\Tollex.exe";

TEST(SingleInstanceCheck, SecondCopyOfTheSameFileNameIsRefusedWithTheFullPath) {
  // One shared set, so a claim made through one instance is seen by the others.
  auto names = std::make_shared<platform::MemorySingleInstance::Names>();
  platform::MemorySingleInstance first(names), second(names);
  platform::RecordingMessageBoxes boxes;
  ASSERT_TRUE(CheckSingleInstance(first, boxes, kTollex));
  // Only the file name is recorded, not the folder it was started from.
  EXPECT_EQ(*names, (platform::MemorySingleInstance::Names{"Tollex.exe"}));
  EXPECT_TRUE(boxes.shown().empty());

  // Started from another folder: the file name is what counts.
  EXPECT_FALSE(CheckSingleInstance(second, boxes, "D:\\Copy\\Tollex.exe"));
  ASSERT_EQ(boxes.shown().size(), 1u);
  const platform::MessageBoxRequest& box = boxes.shown()[0];
  // The box shows the refused copy's own path, not the path of the copy that holds the name.
  EXPECT_EQ(box.text, "D:\\Copy\\Tollex.exe\r\n\r\n" + platform::Utf8ToAnsi("프로그램이 이미 실행중입니다.      "));
  EXPECT_EQ(box.buttons, platform::MessageBoxButtons::kOk);
  EXPECT_EQ(box.icon, platform::MessageBoxIcon::kError);
  EXPECT_EQ(*names, (platform::MemorySingleInstance::Names{"Tollex.exe"})) << "the first copy keeps its claim";
}

TEST(SingleInstanceCheck, OtherFileNamesRunSideBySide) {
  auto names = std::make_shared<platform::MemorySingleInstance::Names>();
  platform::MemorySingleInstance tollex(names), tollink(names), renamed(names);
  platform::RecordingMessageBoxes boxes;
  EXPECT_TRUE(CheckSingleInstance(tollex, boxes, kTollex));
  EXPECT_TRUE(CheckSingleInstance(tollink, boxes, "C:\\Morvalen\\Update\\Tollink.exe"));
  // A copy renamed to another file name claims a different entry and goes undetected.
  EXPECT_TRUE(CheckSingleInstance(renamed, boxes, "C:\\Morvalen\\Update\\Tollex_old.exe"));
  EXPECT_TRUE(boxes.shown().empty());
}

TEST(SingleInstanceCheck, NameIsFreeAgainWhenTheFirstCopyEnds) {
  auto names = std::make_shared<platform::MemorySingleInstance::Names>();
  platform::RecordingMessageBoxes boxes;
  {
    // When `first` goes out of scope at the closing brace, its claim is released.
    platform::MemorySingleInstance first(names);
    ASSERT_TRUE(CheckSingleInstance(first, boxes, kTollex));
  }
  platform::MemorySingleInstance later(names);
  EXPECT_TRUE(CheckSingleInstance(later, boxes, kTollex));
}

TEST(SingleInstanceCheck, ExecutableFileName) {
  EXPECT_EQ(ExecutableFileName(kTollex), "Tollex.exe");
  EXPECT_EQ(ExecutableFileName("Tollex.exe"), "Tollex.exe");
  // A forward slash also separates the name, for example "/opt/x/Tollink.exe" gives "Tollink.exe".
  EXPECT_EQ(ExecutableFileName("/opt/x/Tollink.exe"), "Tollink.exe");
}

}  // namespace
}  // namespace morvalen::client
