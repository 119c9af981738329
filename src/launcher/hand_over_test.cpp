/*
 * Drives StartTollex through a recording shell and checks the exact command line Tollex would
 * receive for each way the launcher can be started. It also checks that nothing starts when
 * Tollex.exe is absent. Each case runs on a fresh temporary drive.
 */
#include "launcher/hand_over.h"

#include <gtest/gtest.h>

#include "platform/posix/recording_shell_start.h"
#include "platform/testing/temp_root.h"

namespace morvalen::launcher {
namespace {

// Builds a config holding only the four arguments; every other setting keeps its default.
common::UpdateConfig Started(std::string p1, std::string p2, std::string p3, std::string p4) {
  common::UpdateConfig config;
  config.ExecParam1 = std::move(p1);
  config.ExecParam2 = std::move(p2);
  config.ExecParam3 = std::move(p3);
  config.ExecParam4 = std::move(p4);
  return config;
}

// The text Tollex's command line carries after its path, byte for byte.
TEST(HandOverTest, ParameterTextForEachWayOfStarting) {
  struct Case {
    const char* name;
    common::UpdateConfig config;
    std::string text;
  } cases[] = {
      {"logon start", Started(" ", "1", " ", " "), R"(" " "1" " " " ")"},
      {"started by hand", Started("", "", "", ""), R"(" " " " " " " ")"},
      {"blanks and tabs count as blank", Started("\t", "  ", "", " \t "), R"(" " " " " " " ")"},
      {"inner blanks kept", Started("6", " 1 ", "a b", " "), R"("6" " 1 " "a b" " ")"},
      // The argument reaches Tollex unchanged: the quote and the backslashes before it are escaped.
      {"quote inside", Started(R"(say "hi")", "1", " ", " "), R"("say \"hi\"" "1" " " " ")"},
      {"trailing backslash", Started(R"(C:\dir\)", "1", " ", " "), R"("C:\dir\\" "1" " " " ")"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::testing::TempDrive drive;
    drive.files.CreateDirectories("C:\\Morvalen\\Update");
    // Only the file's existence is checked, so two bytes of content are enough.
    drive.files.WriteFile(TollexPath(), "MZ");
    platform::RecordingShellStart shell;
    // StartTollex returns the shell's result as it stands, so the value the recording shell
    // reports comes back unchanged.
    EXPECT_EQ(StartTollex(shell, drive.files, c.config, 0x55), 42);
    ASSERT_EQ(shell.starts().size(), 1u);
    const auto& start = shell.starts()[0];
    EXPECT_EQ(start.file, "C:\\Morvalen\\Update\\Tollex.exe");
    // Each argument is quoted. A quote inside an argument is escaped with a backslash, and a
    // backslash just before the closing quote is doubled.
    EXPECT_EQ(start.parameters, c.text);
    EXPECT_EQ(start.directory, "");
    EXPECT_EQ(start.owner, 0x55);
  }
}

TEST(HandOverTest, MissingTollexStartsNothing) {
  platform::testing::TempDrive drive;
  platform::RecordingShellStart shell;
  // The drive is empty, so the file check fails and 0 comes back without the shell being called.
  EXPECT_EQ(StartTollex(shell, drive.files, Started(" ", "1", " ", " "), 0), 0);
  EXPECT_TRUE(shell.starts().empty());
}

}  // namespace
}  // namespace morvalen::launcher
