/*
 * Tests SelfReplacement against a real PosixPlatform rooted in a temporary folder, with a config
 * file that holds only its section header. Each test sets the launcher (A), upgrade (U) and parked
 * (T) files or config values, calls one SelfReplacement method, and checks which files remain,
 * what the log file records and what the config file stores afterwards. The fixture is shared
 * across the cases of a table test, so every case first clears whatever the earlier case left
 * behind.
 */
#include "client/self_replacement.h"

#include <gtest/gtest.h>

#include "common/testing/logged_lines.h"
#include "platform/posix/posix_platform.h"
#include "platform/posix/recording_message_boxes.h"
#include "platform/testing/temp_root.h"

namespace morvalen::client {
namespace {

using common::testing::LoggedLine;

constexpr const char* kConfig = "C:\\Morvalen\\Update\\UpdateConfig.ini";
const std::string A = "C:\\Morvalen\\Update\\Tollink.exe";
// U and T are the launcher path with a suffix appended, for example "...Tollink.exe_Upgrade" and
// "...Tollink.exe_Temp".
const std::string U = A + "_Upgrade";
const std::string T = A + "_Temp";

class SelfReplacementTest : public ::testing::Test {
 protected:
  SelfReplacementTest() {
    platform.files.CreateDirectories("C:\\Morvalen\\Update");
    // Only the header is written, so a key read back with an empty default gives "" until
    // SelfReplacement stores it.
    platform.files.WriteFile(kConfig, "[UpdateInfo]\r\n");
    config.ConfigFilePath = kConfig;
    log.LogWriteFlag = 5;
    log.SetLogStyle();
  }
  std::vector<LoggedLine> Logged() {
    // A missing log file parses as no lines, so a run that logs nothing yields an empty list.
    return common::testing::ParseLoggedLines(platform.files.ReadFile(log.LogFile()).value_or(""));
  }
  bool Has(const std::string& path) { return platform.files.FileExists(path); }

  platform::testing::TempRoot root;
  platform::PosixPlatform platform{root.path()};
  common::LogWriter log{platform.files, platform.clock};
  common::IniAccess ini{platform.files, log};
  common::UpdateConfig config;
  platform::RecordingMessageBoxes boxes;
  common::SystemUtilities system{platform.Get(), log};
  int closed = 0;
  // Members are built in declaration order, so `self` is built last, after every part it is given.
  // The close callback only counts its calls into `closed`.
  SelfReplacement self{{config, log, ini, platform.files, platform.clock, boxes, system, [this] { ++closed; }}};
};

TEST_F(SelfReplacementTest, LauncherSwapFromEachStartingState) {
  struct Case {
    const char* name;
    bool a, u, t;
    std::vector<std::string> messages;
  } cases[] = {
      {"upgrade, launcher present", true, true, false,
       {"Tollink[01] - Exists(" + U + ")", "Tollink[02] - Rename(" + A + " -> " + T + ")",
        "Tollink[03] - Rename(" + U + " -> " + A + ")", "Tollink[04] - Delete(" + T + ")"}},
      {"upgrade, launcher missing", false, true, false,
       {"Tollink[01] - Exists(" + U + ")", "Tollink[02] - Rename(" + A + " -> " + T + ")",
        "Tollink[03] - Rename(" + U + " -> " + A + ")", "Tollink[04] - Delete Fail(" + T + ")"}},
      {"left-over parked launcher", true, false, true, {"Tollink[00] - Delete(" + T + ")"}},
      {"interrupted swap undone", false, false, true, {"Tollink[00] - Rename(" + T + " -> " + A + ")"}},
      {"nothing delivered", true, false, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears all three files and the log, so each case's messages and end state come from its own
    // run alone.
    for (const std::string& path : {A, U, T}) platform.files.RemoveFile(path);
    platform.files.RemoveFile(log.LogFile());
    if (c.a) platform.files.WriteFile(A, "old");
    if (c.u) platform.files.WriteFile(U, "new");
    if (c.t) platform.files.WriteFile(T, "parked");
    // TollinkChange returns 1 in every starting state, including when nothing was delivered.
    EXPECT_EQ(self.TollinkChange(), 1);
    std::vector<std::string> messages;
    for (const LoggedLine& line : Logged()) messages.push_back(line.message);
    EXPECT_EQ(messages, c.messages);
    // In every case, whether from swap, cleanup or undo, the run ends with the launcher present
    // and neither U nor T left.
    EXPECT_TRUE(Has(A));
    EXPECT_FALSE(Has(U));
    EXPECT_FALSE(Has(T));
    // Only a delivered upgrade changes A's content; the other cases leave whatever A held.
    if (c.u) {
      EXPECT_EQ(platform.files.ReadFile(A), "new");
    }
  }
}

TEST_F(SelfReplacementTest, FirstUseQuestionAndAServiceNotUsed) {
  struct Case {
    int used;
    const char* param1;
    std::optional<platform::MessageBoxAnswer> answer;
    int questions, closes;
    const char* stored;
  } cases[] = {
      {0, "", platform::MessageBoxAnswer::kNo, 1, 0, "2"},
      {0, "", platform::MessageBoxAnswer::kYes, 1, 0, "1"},
      {2, "", std::nullopt, 0, 1, ""},
      {1, "", std::nullopt, 0, 0, ""},
      {0, "6", std::nullopt, 0, 0, ""},  // started for one program: nothing asked
      {2, "6", std::nullopt, 0, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.used) + "/" + c.param1);
    // The config is rewritten, and the boxes and close count reset, so a value stored by an
    // earlier case cannot satisfy a later one.
    platform.files.WriteFile(kConfig, "[UpdateInfo]\r\n");
    boxes = {};
    closed = 0;
    config.UpdateServiceUsed = c.used;
    config.ExecParam1 = c.param1;
    // An answer is queued only where a question is expected; in the other cases no box is
    // answered.
    if (c.answer) boxes.answers.push_back(*c.answer);
    EXPECT_EQ(self.UpdateInitialSet(), 1);
    EXPECT_EQ(static_cast<int>(boxes.shown().size()), c.questions);
    EXPECT_EQ(closed, c.closes);
    // "" means nothing was stored; "2" follows a No and "1" follows a Yes.
    EXPECT_EQ(ini.IniRead(kConfig, "UpdateInfo", "UpdateServiceUsed", ""), c.stored);
  }
}

// The running launcher swaps itself: the old image stays parked at T for the
// next launcher run, which deletes it; an interrupted swap is not undone.
TEST_F(SelfReplacementTest, LauncherParksItsOldImageForItsNextRun) {
  // With the launcher variant the swap leaves the old image at T instead of deleting it, unlike
  // the default variant in the table test above.
  config.variant = common::ProgramVariant::kTollink;
  platform.files.WriteFile(A, "old");
  platform.files.WriteFile(U, "new");
  EXPECT_EQ(self.TollinkChange(), 1);
  EXPECT_EQ(platform.files.ReadFile(A), "new");
  EXPECT_EQ(platform.files.ReadFile(T), "old");
  EXPECT_FALSE(Has(U));

  EXPECT_EQ(self.TollinkChange(), 1);  // the next run
  EXPECT_FALSE(Has(T));
  std::vector<std::string> messages;
  for (const LoggedLine& line : Logged()) messages.push_back(line.message);
  // The log spans both runs: the first logs the swap steps [01] to [03], and the second adds only
  // the [00] delete of T.
  EXPECT_EQ(messages, (std::vector<std::string>{"Tollink[01] - Exists(" + U + ")",
                                                "Tollink[02] - Rename(" + A + " -> " + T + ")",
                                                "Tollink[03] - Rename(" + U + " -> " + A + ")",
                                                "Tollink[00] - Delete(" + T + ")"}));

  // An interrupted swap, with A gone and T present: the launcher variant leaves it as it is, while
  // the default variant renames T back.
  platform.files.RemoveFile(A);
  platform.files.WriteFile(T, "parked");
  EXPECT_EQ(self.TollinkChange(), 1);
  EXPECT_FALSE(Has(A));
  EXPECT_TRUE(Has(T));
}

TEST_F(SelfReplacementTest, LauncherAsksNothingAndEndsWhenTheServiceIsNotUsed) {
  config.variant = common::ProgramVariant::kTollink;
  for (int used : {0, 1, 2}) {
    SCOPED_TRACE(used);
    closed = 0;
    config.UpdateServiceUsed = used;
    // A blank first argument; in every case, whatever UpdateServiceUsed holds, no box is shown.
    config.ExecParam1 = " ";
    EXPECT_EQ(self.UpdateInitialSet(), 1);
    EXPECT_TRUE(boxes.shown().empty());
    // Only UpdateServiceUsed 2 ends the program, through the close callback.
    EXPECT_EQ(closed, used == 2 ? 1 : 0);
    EXPECT_EQ(ini.IniRead(kConfig, "UpdateInfo", "UpdateServiceUsed", ""), "");
  }
}

TEST_F(SelfReplacementTest, MigrationMovesTheOldServiceClientAndMarksTheSwitch) {
  config.UpdateSwitchCode = 3;
  platform.files.WriteFile("C:\\Morvalen\\Update\\Selvane.exe", "old");
  // Switch code 3 with the old Selvane.exe present is the state that triggers the migration.
  EXPECT_EQ(self.UpdateSystemChange(), 1);
  EXPECT_FALSE(Has("C:\\Morvalen\\Update\\Selvane.exe"));
  EXPECT_EQ(ini.IniRead(kConfig, "UpdateSwitch", "Code", ""), "4");
  const auto lines = Logged();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0].type, "L1");
  // Only the start and end of the new name are pinned; whatever the code places between "Selvane_"
  // and ".exeTemp" varies.
  EXPECT_EQ(lines[0].message.rfind("Rename Old System - Success, C:\\Morvalen\\Update\\Selvane.exe -> "
                                   "C:\\Morvalen\\Update\\Selvane_",
                                   0),
            0u);
  EXPECT_EQ(lines[0].message.substr(lines[0].message.size() - 8), ".exeTemp");
}

}  // namespace
}  // namespace morvalen::client
