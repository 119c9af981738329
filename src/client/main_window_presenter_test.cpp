/*
 * Checks the text builders and the presenter's handling of view events, using a recording view, a
 * fake clock, a temporary drive and a recording shell starter. The fixture wires a real log writer
 * and INI access onto the temporary drive, so settings writes and log lines can be read back from
 * files. Make replaces the presenter for each case, while the view, configuration and log carry
 * over, so tests that loop reset the view state they check. Korean texts are compared after the
 * same ANSI conversion that the presenter applies.
 */
#include "client/main_window_presenter.h"

#include <gtest/gtest.h>

#include "common/ini_file.h"
#include "common/testing/logged_lines.h"
#include "client/testing/recording_main_window_view.h"
#include "platform/posix/recording_shell_start.h"
#include "platform/testing/fake_clock.h"
#include "platform/testing/temp_root.h"
#include "platform/text_codec.h"

namespace morvalen::client {
namespace {

using common::ProgramVariant;
using Shown = testing::RecordingMainWindowView::Shown;

constexpr const char* kConfig = "C:\\Morvalen\\Update\\UpdateConfig.ini";
constexpr const char* kLogFolder = "C:\\Morvalen\\Update\\Log\\Tollex\\";

// Expected texts go through the same conversion as MainWindowCaption, so the comparisons are byte
// for byte.
std::string Ansi(const char* utf8) { return platform::Utf8ToAnsi(utf8); }

class MainWindowPresenterTest : public ::testing::Test {
 protected:
  MainWindowPresenterTest() {
    // Only the folder is made; the configuration file does not exist until a test writes it.
    drive.files.CreateDirectories("C:\\Morvalen\\Update");
    config.ConfigFilePath = kConfig;
    // The log writer's flag and style are set here, before any presenter writes a line.
    log.LogWriteFlag = 5;
    log.SetLogStyle();
  }
  // The presenter of the given program, created as the window is.
  MainWindowPresenter& Make(ProgramVariant variant) {
    config.variant = variant;
    // emplace destroys any earlier presenter, so each call starts with both panels hidden and no
    // progress maximum, while sharing the same view, configuration and log.
    presenter.emplace(view, MainWindowContext{config, log, ini, drive.files, shell, clock});
    presenter->Initialize();
    return *presenter;
  }
  std::vector<common::testing::LoggedLine> Logged() {
    // A missing log file parses as no lines.
    return common::testing::ParseLoggedLines(drive.files.ReadFile(log.LogFile()).value_or(""));
  }

  platform::testing::TempDrive drive;
  platform::testing::FakeClock clock;
  common::LogWriter log{drive.files, clock};
  common::IniAccess ini{drive.files, log};
  common::UpdateConfig config;
  platform::RecordingShellStart shell;
  testing::RecordingMainWindowView view;
  std::optional<MainWindowPresenter> presenter;
};

TEST(MainWindowTexts, CaptionHasLeadingBlankAndTwoBlanksBeforeVersion) {
  struct Case {
    ProgramVariant variant;
    const char* suffix;
    const char* expected;
  } cases[] = {
      {ProgramVariant::kTollex, "", " 타르니아 자동 업데이트  v1.2.3.4"},
      {ProgramVariant::kTollex, " {6}", " 타르니아 자동 업데이트  v1.2.3.4 {6}"},
      {ProgramVariant::kTollink, "", " 타르니아 자동 업데이트 서버 연결  v1.2.3.4"},
      {ProgramVariant::kTollink, " {0}", " 타르니아 자동 업데이트 서버 연결  v1.2.3.4 {0}"},
  };
  // Each case checks the leading blank, the two blanks before "v" and the suffix directly after
  // the version.
  for (const Case& c : cases)
    EXPECT_EQ(MainWindowCaption(c.variant, "1.2.3.4", c.suffix), Ansi(c.expected)) << c.expected;
}

TEST(MainWindowTexts, StepTextHasTwoBlanksBracketedNumberAndBlank) {
  struct Case {
    int index;
    const char* text;
    const char* expected;
  } cases[] = {
      {7, "다운로드", "  [07] 다운로드"},
      {1, "", "  [01] "},
      {99, "x", "  [99] x"},
      {100, "x", "  [100] x"},
  };
  // 100 keeps all three digits because the format only pads.
  for (const Case& c : cases) EXPECT_EQ(StepText(c.index, Ansi(c.text)), Ansi(c.expected)) << c.index;
}

TEST(MainWindowTexts, PercentIsRoundedWithoutDecimals) {
  struct Case {
    std::int64_t position, max;
    const char* expected;
  } cases[] = {
      {1, 3, "33%"}, {2, 3, "67%"}, {1, 200, "1%"},  // a half rounds up
      {0, 5, "0%"},  {5, 5, "100%"}, {3'000'000'000, 6'000'000'000, "50%"},
      {1, 0, ""},  // no maximum: the label is left alone
  };
  // 1 of 200 is exactly 0.5% and rounds up to 1; 3e9 of 6e9 does not fit in 32 bits and still
  // gives 50%.
  for (const Case& c : cases) EXPECT_EQ(PercentText(c.position, c.max), c.expected) << c.position << "/" << c.max;
}

TEST(MainWindowTexts, HiddenStartByDelayOrStartExecution) {
  struct Case {
    std::int64_t delay;
    const char* param2;
    bool hidden;
  } cases[] = {
      {200, "", false},  {1999, "", false}, {2000, "", true}, {5'000'000'000, "", true},
      {200, "1", true},  {200, " ", false}, {200, "2", false}, {200, "01", true},
      {200, "x", false}, {200, " 1 ", true},  {200, "1 ", true},
  };
  // 1999 against 2000 checks the delay boundary; the parameter cases show that "1", with blanks
  // around it or a leading zero, counts as start execution, while blank, "2" and "x" do not.
  for (const Case& c : cases) EXPECT_EQ(StartsHidden(c.delay, c.param2), c.hidden) << c.delay << " '" << c.param2 << "'";
}

TEST_F(MainWindowPresenterTest, CreationSetsCaptionSizeAndChecksWithoutWritingThemBack) {
  log.FormInfo.FVERSION = "1.0.0.7";
  config.TitleSuffix[0] = " {6}";
  config.MessageOutput = true;
  config.ReExecute = false;
  Make(ProgramVariant::kTollex);
  EXPECT_EQ(view.caption, Ansi(" 타르니아 자동 업데이트  v1.0.0.7 {6}"));
  EXPECT_EQ(std::pair(view.width, view.height), std::pair(475, 194));
  EXPECT_TRUE(view.message_check);
  EXPECT_FALSE(view.re_execute_check);
  // Initialize sets the check boxes without writing, so the configuration file still does not
  // exist.
  EXPECT_FALSE(drive.files.FileExists(kConfig));
}

TEST_F(MainWindowPresenterTest, StartStateAndShowingAtConnectionFollowEachProgramsDelay) {
  struct Case {
    ProgramVariant variant;
    std::int64_t delay_client, delay_connect;
    const char* param2;
    Shown at_start, at_connection;
  } cases[] = {
      {ProgramVariant::kTollex, 200, 200, "", Shown::kAsCreated, Shown::kAsCreated},
      {ProgramVariant::kTollex, 2000, 200, "", Shown::kHiddenMinimised, Shown::kNormalInFront},
      {ProgramVariant::kTollex, 2000, 200, "1", Shown::kHiddenMinimised, Shown::kHiddenMinimised},
      {ProgramVariant::kTollex, 200, 200, "1", Shown::kHiddenMinimised, Shown::kHiddenMinimised},
      // The launcher waits DelayConnect, not DelayClient.
      {ProgramVariant::kTollink, 5000, 200, "", Shown::kAsCreated, Shown::kAsCreated},
      {ProgramVariant::kTollink, 200, 10000, "", Shown::kHiddenMinimised, Shown::kNormalInFront},
      {ProgramVariant::kTollink, 200, 10000, "1", Shown::kHiddenMinimised, Shown::kHiddenMinimised},
  };
  // Tollex with DelayClient 2000 starts hidden and is shown at connection, but with parameter "1"
  // it stays hidden at both points; kTollink with DelayConnect 10000 behaves the same way.
  for (const Case& c : cases) {
    // Initialize does not reset the shown state, so each case starts from kAsCreated here.
    view.shown = Shown::kAsCreated;
    config.DelayClient = c.delay_client;
    config.DelayConnect = c.delay_connect;
    config.ExecParam2 = c.param2;
    MainWindowPresenter& p = Make(c.variant);
    p.ApplyStartState();
    EXPECT_EQ(view.shown, c.at_start) << c.delay_client << "/" << c.delay_connect << " '" << c.param2 << "'";
    p.ShowForConnection();
    EXPECT_EQ(view.shown, c.at_connection) << c.delay_client << "/" << c.delay_connect << " '" << c.param2 << "'";
  }
}

TEST_F(MainWindowPresenterTest, PictureDoubleClickTogglesLogPanelOfEachProgramsHeight) {
  // Each variant's log panel has its own height at top 155, and the window grows from 194 to 380
  // high while the log is open.
  for (auto [variant, height] : {std::pair(ProgramVariant::kTollex, 176), std::pair(ProgramVariant::kTollink, 131)}) {
    MainWindowPresenter& p = Make(variant);
    p.OnProgressImageDoubleClick();
    EXPECT_TRUE(view.log_visible);
    EXPECT_TRUE(p.LogPanelVisible());
    EXPECT_EQ(view.log_place, (PanelPlace{155, height}));
    EXPECT_EQ(std::pair(view.width, view.height), std::pair(475, 380));
    p.OnProgressImageDoubleClick();
    EXPECT_FALSE(view.log_visible);
    EXPECT_FALSE(p.LogPanelVisible());
    EXPECT_EQ(std::pair(view.width, view.height), std::pair(475, 194));
  }
}

TEST_F(MainWindowPresenterTest, LauncherSettingsPanelOpensOnlyWithTheLogPanelAndClosesWithIt) {
  MainWindowPresenter& p = Make(ProgramVariant::kTollink);
  // The log panel is still hidden, so this double-click opens nothing.
  p.OnFileLabelDoubleClick();
  EXPECT_FALSE(view.server_visible) << "log panel hidden: the settings panel stays closed";
  p.OnProgressImageDoubleClick();
  p.OnFileLabelDoubleClick();
  EXPECT_TRUE(view.server_visible);
  p.OnFileLabelDoubleClick();
  EXPECT_FALSE(view.server_visible);
  // Reopens the settings panel so the next step can show that hiding the log closes it.
  p.OnFileLabelDoubleClick();
  p.OnProgressImageDoubleClick();  // hiding the log hides the settings too
  EXPECT_FALSE(view.log_visible);
  EXPECT_FALSE(view.server_visible);
  EXPECT_FALSE(p.ServerPanelVisible());
  EXPECT_TRUE(shell.starts().empty()) << "the launcher's label opens no folder";
}

TEST_F(MainWindowPresenterTest, LabelDoubleClicksOpenConfigurationAndLogFolderWhenTheyExist) {
  MainWindowPresenter& p = Make(ProgramVariant::kTollex);
  // Neither the configuration file nor the log folder exists yet.
  p.OnNowLabelDoubleClick();
  p.OnFileLabelDoubleClick();
  EXPECT_TRUE(shell.starts().empty()) << "nothing to open yet";

  drive.files.WriteFile(kConfig, "[UpdateInfo]\r\n");
  drive.files.CreateDirectories(kLogFolder);
  p.OnNowLabelDoubleClick();
  p.OnFileLabelDoubleClick();
  // One start for the configuration file and then one for the log folder, in click order.
  ASSERT_EQ(shell.starts().size(), 2u);
  EXPECT_EQ(shell.starts()[0].file, kConfig);
  EXPECT_EQ(shell.starts()[1].file, kLogFolder);
  for (const auto& start : shell.starts()) {
    EXPECT_EQ(start.owner, view.handle);
    EXPECT_TRUE(start.arguments.empty());
    EXPECT_EQ(start.directory, "");
  }
  EXPECT_FALSE(view.log_visible) << "the labels do not touch the panels in Tollex";
}

TEST_F(MainWindowPresenterTest, StepTextAndItsHintAreTheSame) {
  MainWindowPresenter& p = Make(ProgramVariant::kTollex);
  EXPECT_EQ(p.ProcStepDisplay(7, Ansi("파일 다운로드 [1/3]")), 0);
  EXPECT_EQ(view.step_text, Ansi("  [07] 파일 다운로드 [1/3]"));
  // ProcStepDisplay passes one text as both label and hint.
  EXPECT_EQ(view.step_hint, view.step_text);
}

TEST_F(MainWindowPresenterTest, ProgressChangesUpdateOnlyTheirOwnPercentLabel) {
  MainWindowPresenter& p = Make(ProgramVariant::kTollex);
  // With no maximum yet, the percentage label is never set.
  p.SetProgressPosition(ProgressBar::kAll, 1);
  EXPECT_FALSE(view.percent.contains(ProgressBar::kAll)) << "maximum 0: no percentage";
  p.SetProgressMax(ProgressBar::kAll, 3);
  p.SetProgressMax(ProgressBar::kNow, 4);
  p.SetProgressPosition(ProgressBar::kAll, 2);
  p.SetProgressPosition(ProgressBar::kNow, 1);
  // 2 of 3 is 66.67 and rounds to 67%; 1 of 4 is exactly 25%.
  EXPECT_EQ(view.percent[ProgressBar::kAll], "67%");
  EXPECT_EQ(view.percent[ProgressBar::kNow], "25%");
  EXPECT_EQ(view.position[ProgressBar::kAll], 2);
  p.SetProgressMax(ProgressBar::kNow, 0);
  // A zero maximum gives no percentage, so kNow keeps "25%" even though the position moves to 9.
  p.SetProgressPosition(ProgressBar::kNow, 9);
  EXPECT_EQ(view.percent[ProgressBar::kNow], "25%") << "back to maximum 0: label unchanged";
}

TEST_F(MainWindowPresenterTest, LogLinesOnScreenAndInFile) {
  MainWindowPresenter& p = Make(ProgramVariant::kTollex);
  // The fake clock's time shows as "09:08:07" on each screen line.
  clock.Set({2026, 12, 16, 9, 8, 7, 0});
  EXPECT_EQ(p.LogWriteDisplay(0, "L1", "uClient.Test", "1", "first\r\nsecond\r\n", true), 1);
  EXPECT_EQ(p.LogWriteDisplay(812, "L2", "dSocket.Test", "1", "from socket", false), 1);
  EXPECT_EQ(p.LogWriteDisplay(0, "L5", "uClient.Detail", "1", "detail\r\nline", true), 1);
  // CR LF pairs become blanks, the L5 line is missing from the screen, and socket 812 gives the
  // "[SERVER] " prefix.
  EXPECT_EQ(view.log_lines, (std::vector<std::string>{"[CLIENT] 09:08:07  first second ",
                                                      "[SERVER] 09:08:07  from socket"}));
  using Line = common::testing::LoggedLine;
  // The L2 line was sent with log_write false, so it is missing from the file; the L5 line is
  // there.
  EXPECT_EQ(Logged(), (std::vector<Line>{{"L1", "uClient.Test", "1", "first second "},
                                         {"L5", "uClient.Detail", "1", "detail line"}}));
}

TEST_F(MainWindowPresenterTest, CheckBoxClicksStoreTheSwitchAndTheSetting) {
  MainWindowPresenter& p = Make(ProgramVariant::kTollex);
  p.OnMessageCheckClick(true);
  p.OnReExecuteCheckClick(true);
  // The second click overwrites the first, so ReExecute ends as "0".
  p.OnReExecuteCheckClick(false);
  EXPECT_TRUE(config.MessageOutput);
  EXPECT_FALSE(config.ReExecute);
  EXPECT_EQ(common::ReadIniValue(drive.files, kConfig, "UpdateInfo", "MessageOutput").value, "1");
  EXPECT_EQ(common::ReadIniValue(drive.files, kConfig, "UpdateInfo", "ReExecute").value, "0");
}

TEST_F(MainWindowPresenterTest, ClosingRunsTheProgramsCleanUpOnce) {
  MainWindowPresenter& p = Make(ProgramVariant::kTollex);
  p.OnClose();  // without a handler nothing happens
  int runs = 0;
  p.SetCloseHandler([&] { ++runs; });
  p.OnClose();
  // Only the close after the handler was set runs it.
  EXPECT_EQ(runs, 1);
}

TEST_F(MainWindowPresenterTest, BringUpShowsOnlyAMinimisedWindow) {
  MainWindowPresenter& p = Make(ProgramVariant::kTollex);
  p.BringUp();
  EXPECT_EQ(view.shown, Shown::kAsCreated);
  // Puts the recording view into the minimised state directly.
  view.HideMinimised();
  p.BringUp();
  EXPECT_EQ(view.shown, Shown::kNormalInFront);
}

}  // namespace
}  // namespace morvalen::client
