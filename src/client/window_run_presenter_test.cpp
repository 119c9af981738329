/*
 * Tests WindowRunPresenter against a temporary drive, a fake clock, a recording view and shell, a
 * manual event loop and scripted message boxes. The fixture builds the real MainWindowPresenter,
 * LogWriter and IniAccess over these, so results are read back from the view's recorded fields,
 * from the log file parsed into lines, and from the INI file. ClosingBoxes fires the running
 * manual timers while the completion dialog is being shown, which exposes the close timer's
 * interval and its close request without waiting. LauncherEndTest switches the run to the launcher
 * variant and puts the hand-over target on disk.
 */
#include "client/window_run_presenter.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "client/testing/recording_main_window_view.h"
#include "common/testing/logged_lines.h"
#include "platform/posix/recording_message_boxes.h"
#include "platform/posix/recording_shell_start.h"
#include "platform/testing/fake_clock.h"
#include "platform/testing/manual_event_loop.h"
#include "platform/testing/temp_root.h"
#include "platform/text_codec.h"

namespace morvalen::client {
namespace {

using platform::MessageBoxAnswer;
using platform::MessageBoxButtons;
using platform::MessageBoxIcon;

// The constructor writes this file with only the section header, so IniWrite and IniRead have a
// file to work on.
constexpr const char* kConfig = "C:\\Morvalen\\Update\\UpdateConfig.ini";

// The presenter shows ANSI text, so expected UTF-8 literals go through the same converter before
// being compared.
std::string Ansi(const char* utf8) { return platform::Utf8ToAnsi(utf8); }

using ManualLoop = platform::testing::ManualEventLoop;

// Message boxes whose completion dialog stays until the close timer asks it to go.
class ClosingBoxes final : public platform::MessageBoxes {
 public:
  explicit ClosingBoxes(ManualLoop& loop) : loop_(loop) {}
  // Every request is recorded. For the completion caption only, each running timer's interval is
  // noted and the timer is fired, as if the dialog were open when the timer expires. Scripted
  // answers are used in order; after they run out, an Ok box answers Ok and any other answers Yes.
  MessageBoxAnswer Show(const platform::MessageBoxRequest& request) override {
    shown.push_back(request);
    if (request.caption == Ansi("## 타르니아 업데이트 ##")) {
      for (platform::testing::ManualTimer* timer : loop_.timers) {
        if (timer->running) {
          timer_interval_while_shown = timer->interval;
          timer->Fire();
        }
      }
    }
    if (!answers.empty()) {
      MessageBoxAnswer answer = answers.front();
      answers.erase(answers.begin());
      return answer;
    }
    return request.buttons == MessageBoxButtons::kOk ? MessageBoxAnswer::kOk : MessageBoxAnswer::kYes;
  }
  // The caption is recorded and success is always reported.
  bool CloseByCaption(std::string_view caption) override {
    closed.emplace_back(caption);
    return true;
  }
  std::vector<platform::MessageBoxRequest> shown;
  std::vector<MessageBoxAnswer> answers;
  std::vector<std::string> closed;
  // Stays empty unless a completion dialog is shown while a timer is running.
  std::optional<std::chrono::milliseconds> timer_interval_while_shown;

 private:
  ManualLoop& loop_;
};

class WindowRunPresenterTest : public ::testing::Test {
 public:
  // Message output is on by default, so tests that expect no box turn it off themselves.
  WindowRunPresenterTest() {
    drive.files.CreateDirectories("C:\\Morvalen\\Update");
    drive.files.WriteFile(kConfig, "[UpdateInfo]\r\n");
    run->config.ConfigFilePath = kConfig;
    run->config.MessageOutput = true;
    log.LogWriteFlag = 5;
    log.SetLogStyle();
    window.Initialize();
  }
  // A log file that does not exist parses as no lines.
  std::vector<common::testing::LoggedLine> Logged() {
    return common::testing::ParseLoggedLines(drive.files.ReadFile(log.LogFile()).value_or(""));
  }
  // One program in slot 6, marked updated, with local and server versions, so the report can show
  // the version change. `running` decides whether re-execution starts it again.
  void UpdatedVardo(bool running) {
    common::UpdateConfig& config = run->config;
    config.ProgramCodeList = {"6"};
    config.ProgramPathList = {"C:\\Morvalen\\vardo2.exe"};
    config.ProgramRunningList = {running ? "1" : "0"};
    config.ProgramReExecList = {"0"};
    config.ProgramCount = 1;
    run->UpdateResultStatus[6].UpdateOn = true;
    run->UpdateListInfo[6].UPDATE_MAIN_NAME = "vardo2.exe";
    run->UpdateListInfo[6].UPDATE_LOCAL_VERS = "1.0.0.1";
    run->UpdateListInfo[6].UPDATE_SERVER_VERS = "1.0.0.2";
  }

  // Members are initialised in declaration order, which matters here. The drive and clock come
  // before the log, the log before ini, run before window (which binds run->config), and loop
  // before boxes and the presenter, whose constructor creates its timer in loop.
  platform::testing::TempDrive drive;
  platform::testing::FakeClock clock;
  common::LogWriter log{drive.files, clock};
  common::IniAccess ini{drive.files, log};
  std::unique_ptr<protocol::UpdateRun> run = std::make_unique<protocol::UpdateRun>();
  platform::RecordingShellStart shell;
  testing::RecordingMainWindowView view;
  MainWindowPresenter window{view, MainWindowContext{run->config, log, ini, drive.files, shell, clock}};
  ManualLoop loop;
  ClosingBoxes boxes{loop};
  int swaps = 0;
  // The swap callback counts its calls and reports success.
  WindowRunPresenter presenter{WindowRunContext{view, window, boxes, loop, *run, log, ini, drive.files, shell,
                                                [this] { return ++swaps, 1; }}};
};

// The launcher with Tollex installed, started as given.
class LauncherEndTest : public WindowRunPresenterTest {
 public:
  // The kTollink variant makes RunFinished take the launcher path. Slot 0's file is written so
  // that FileExists finds the hand-over target.
  LauncherEndTest() {
    run->config.variant = common::ProgramVariant::kTollink;
    run->config.ProgramCodeList = {"0"};
    run->config.ProgramPathList = {"C:\\Morvalen\\Update\\Tollex.exe"};
    run->config.ProgramCount = 1;
    run->config.CurProgramCode = 0;
    drive.files.WriteFile("C:\\Morvalen\\Update\\Tollex.exe", "MZ");
  }
  // The four start parameters are passed on, each quoted, in the hand-over. A "1" in the second
  // marks a logon start in these tests.
  void StartedAs(const char* p1, const char* p2, const char* p3, const char* p4) {
    run->config.ExecParam1 = p1;
    run->config.ExecParam2 = p2;
    run->config.ExecParam3 = p3;
    run->config.ExecParam4 = p4;
  }
};

TEST_F(WindowRunPresenterTest, ProgressLabelsStepAndLogReachTheWindow) {
  // The fixed clock gives the log line's timestamp 14:03:05.
  clock.Set({2026, 12, 16, 14, 3, 5, 0});
  presenter.ShowStep(7, "file");
  presenter.ShowLogLine(0, "L1", "line");
  presenter.ShowLogLine(0, "L5", "a detail for the file only");
  presenter.SetProgressBar(ProgressBarId::kAll, 3, 1);
  presenter.SetProgressBar(ProgressBarId::kNow, 0, 0);
  presenter.SetLabel(ProgressLabel::kAllSize, "1,024 Bytes");
  presenter.SetLabel(ProgressLabel::kNowSize, "12 Bytes");
  presenter.SetLabel(ProgressLabel::kFileCount, "3 Files");
  presenter.SetFilePath("C:\\Morvalen\\vardo2.exe");
  // The step index is written with two digits.
  EXPECT_EQ(view.step_text, "  [07] file");
  EXPECT_EQ(view.step_hint, "  [07] file");
  // Only the first of the two log lines reaches the view.
  EXPECT_EQ(view.log_lines, std::vector<std::string>{"[CLIENT] 14:03:05  line"});
  EXPECT_EQ(view.max[ProgressBar::kAll], 3);
  EXPECT_EQ(view.position[ProgressBar::kAll], 1);
  // 1 of 3 shows as 33%, rounded down.
  EXPECT_EQ(view.percent[ProgressBar::kAll], "33%");
  EXPECT_EQ(view.percent.count(ProgressBar::kNow), 0u);  // maximum 0 leaves the label
  EXPECT_EQ(view.size[ProgressBar::kAll], "1,024 Bytes");
  EXPECT_EQ(view.size[ProgressBar::kNow], "12 Bytes");
  EXPECT_EQ(view.file_count, "3 Files");
  EXPECT_EQ(view.file_path, "C:\\Morvalen\\vardo2.exe");
}

TEST_F(WindowRunPresenterTest, QuestionIsAnInformationBoxWithYesAndNo) {
  // A failed box answers like No.
  boxes.answers = {MessageBoxAnswer::kYes, MessageBoxAnswer::kNo, MessageBoxAnswer::kFailed};
  EXPECT_TRUE(presenter.AskYesNo("q"));
  EXPECT_FALSE(presenter.AskYesNo("q"));
  EXPECT_FALSE(presenter.AskYesNo("q"));
  ASSERT_EQ(boxes.shown.size(), 3u);
  EXPECT_EQ(boxes.shown[0].icon, MessageBoxIcon::kInformation);
  EXPECT_EQ(boxes.shown[0].buttons, MessageBoxButtons::kYesNo);
  EXPECT_EQ(boxes.shown[0].owner, view.handle);
  presenter.ShowError("e");
  // Index 3, because `shown` keeps the three questions asked above.
  EXPECT_EQ(boxes.shown[3].icon, MessageBoxIcon::kError);
  EXPECT_EQ(boxes.shown[3].buttons, MessageBoxButtons::kOk);
}

TEST_F(WindowRunPresenterTest, CompletionDialogClosesItselfAfterThreeAndAHalfSecondsThenWindowCloses) {
  UpdatedVardo(false);
  // The window starts hidden, so the result shown later proves the presenter brought it up before
  // the dialog.
  view.HideMinimised();
  presenter.RunFinished();
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].caption, Ansi("## 타르니아 업데이트 ##"));
  EXPECT_EQ(boxes.shown[0].buttons, MessageBoxButtons::kYes);
  EXPECT_EQ(boxes.shown[0].text, Ansi("시스템 업데이트가 완료되었습니다.          \r\n\r\n"
                                      "프로그램 구분 : [06] vardo2.exe          \r\n"
                                      "업데이트 결과 : 정상완료          \r\n"
                                      "업데이트 내용 : 1.0.0.1 -> 1.0.0.2          \r\n"
                                      "레지스트 등록 : 등록(0), 예외(0), 오류(0)          \r\n\r\n"
                                      "※ 5초 후 자동으로 종료됩니다."));
  // The interval is the one set when the box appeared, 3500 ms, and the timer's close request
  // names the same caption.
  EXPECT_EQ(boxes.timer_interval_while_shown, std::chrono::milliseconds(3500));
  EXPECT_EQ(boxes.closed, std::vector<std::string>{Ansi("## 타르니아 업데이트 ##")});
  EXPECT_EQ(view.shown, testing::RecordingMainWindowView::Shown::kNormalInFront);
  // The log panel is hidden, so the window is asked to close once.
  EXPECT_EQ(view.close_requests, 1);
}

TEST_F(WindowRunPresenterTest, WhichBoxTheEndShows) {
  // Each row sets message output, failure, logon start, log panel and switch code, then gives the
  // expected box count, icon, close requests and last log line.
  struct Case {
    const char* name;
    bool message_output, failed, start_execution, log_open;
    int switch_code;
    int boxes;
    MessageBoxIcon icon;
    int closes;
    const char* logged;
  } cases[] = {
      {"completion", true, false, false, false, 0, 1, MessageBoxIcon::kInformation, 1, nullptr},
      {"message output off", false, false, false, false, 0, 0, MessageBoxIcon::kNone, 1, nullptr},
      {"switch code 2", true, false, false, false, 2, 0, MessageBoxIcon::kNone, 1, nullptr},
      {"failure, common", true, true, false, false, 0, 1, MessageBoxIcon::kError, 1,
       "Program Close - Unable to proceed, Common Execute"},
      {"failure, logon start", true, true, true, false, 0, 0, MessageBoxIcon::kNone, 1,
       "Program Close - Unable to proceed, Start Execute"},
      {"log panel open", true, false, false, true, 0, 1, MessageBoxIcon::kInformation, 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Rows share the fixture. Boxes and close requests are reset, but the log file is not, which
    // is why only its last line is checked.
    boxes.shown.clear();
    view.close_requests = 0;
    UpdatedVardo(false);
    run->config.MessageOutput = c.message_output;
    run->config.UpdateSwitchCode = c.switch_code;
    run->config.ExecParam2 = c.start_execution ? "1" : "";
    // A size error in slot 6 is what the failure rows rely on to make the report a failure.
    run->UpdateResultStatus[6].UpdateSizeError = c.failed;
    // Double-clicking the progress picture toggles the log panel, so it is clicked only when its
    // state differs from the row's.
    if (c.log_open != window.LogPanelVisible()) window.OnProgressImageDoubleClick();
    EXPECT_EQ(presenter.ResultMessage(), 1);
    ASSERT_EQ(static_cast<int>(boxes.shown.size()), c.boxes);
    if (c.boxes) {
      EXPECT_EQ(boxes.shown[0].icon, c.icon);
    }
    if (c.failed && c.boxes) {
      EXPECT_EQ(boxes.shown[0].buttons, MessageBoxButtons::kYes);
      // rfind at position 0 checks that the text starts with the failure heading.
      EXPECT_EQ(boxes.shown[0].text.rfind(Ansi("시스템 업데이트를 진행할 수 없습니다.          \r\n\r\n"), 0), 0u);
    }
    EXPECT_EQ(view.close_requests, c.closes);
    if (c.logged) {
      const auto lines = Logged();
      ASSERT_FALSE(lines.empty());
      EXPECT_EQ(lines.back(), (common::testing::LoggedLine{"E1", "uClient.ResultMessage", "0", c.logged}));
    }
  }
}

TEST_F(WindowRunPresenterTest, FirstUseMarkersAreWrittenEvenWithoutMessages) {
  run->config.MessageOutput = false;
  run->UpdateDefaultInfo().INIT_UPDATE = true;
  run->UpdateDefaultInfo().INIT_SCRIPT = true;
  // Markers are written and the window closes even though no box appears.
  presenter.RunFinished();
  EXPECT_EQ(ini.IniRead(kConfig, "UpdateInfo", "InitialUpdate", ""), "1");
  EXPECT_EQ(ini.IniRead(kConfig, "UpdateInfo", "InitialScript", ""), "1");
  EXPECT_TRUE(boxes.shown.empty());
  EXPECT_EQ(view.close_requests, 1);
}

TEST_F(WindowRunPresenterTest, ReExecutionStartsUpdatedRunningProgramsAndRequestedOnesOnce) {
  // Slot 6 is updated and running, so it alone qualifies through "running and updated".
  UpdatedVardo(true);
  common::UpdateConfig& config = run->config;
  config.ReExecute = true;
  config.ProgramCodeList = {"6", "3", "5"};
  config.ProgramPathList = {"C:\\Morvalen\\vardo2.exe", "C:\\Morvalen\\Agent.exe", "C:\\Morvalen\\Gone.exe"};
  config.ProgramRunningList = {"1", "1", "0"};
  config.ProgramReExecList = {"1", "0", "1"};  // 6: running and requested; 3: running, not updated
  drive.files.CreateDirectories("C:\\Morvalen");
  drive.files.WriteFile("C:\\Morvalen\\vardo2.exe", "MZ");
  drive.files.WriteFile("C:\\Morvalen\\Agent.exe", "MZ");
  // Index 0 starts; index 1 (code 3) was running but not updated or requested; index 2 was
  // requested, but its file is absent, so only an error is logged.
  EXPECT_EQ(presenter.ResultExecute(), 1);
  ASSERT_EQ(shell.starts().size(), 1u);
  EXPECT_EQ(shell.starts()[0].file, "C:\\Morvalen\\vardo2.exe");
  const auto lines = Logged();
  // There is exactly one start line and one missing-file line, in list order.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].message.rfind("ReExecute - C:\\Morvalen\\vardo2.exe, Result=", 0), 0u);
  EXPECT_EQ(lines[0].type, "L3");
  EXPECT_EQ(lines[1], (common::testing::LoggedLine{"E1", "uClient.ResultExecute", "-1",
                                                   "ReExecute - File not exists, C:\\Morvalen\\Gone.exe"}));

  config.ReExecute = false;
  // With re-execution off, RunFinished starts nothing beyond the earlier start.
  presenter.RunFinished();
  EXPECT_EQ(shell.starts().size(), 1u);  // re-execution off: nothing started
}

// A run that fails after ending programs starts again exactly those, once,
// and only with re-execution on; the server's requests to start programs
// wait for a run that reaches its end.
TEST_F(WindowRunPresenterTest, FailedRunStartsAgainWhatItEndedOnce) {
  common::UpdateConfig& config = run->config;
  config.ProgramCodeList = {"6", "3", "5"};
  // Every program was running, and only Other.exe is requested, but none has an updated slot here,
  // so the run-end rules would start only Other.exe.
  config.ProgramPathList = {"C:\\Morvalen\\vardo2.exe", "C:\\Morvalen\\Agent.exe", "C:\\Morvalen\\Other.exe"};
  config.ProgramRunningList = {"1", "1", "1"};
  config.ProgramReExecList = {"0", "0", "1"};
  drive.files.CreateDirectories("C:\\Morvalen");
  for (const std::string& path : config.ProgramPathList) drive.files.WriteFile(path, "MZ");
  for (const bool re_execute : {false, true}) {
    SCOPED_TRACE(re_execute);
    const std::size_t before = shell.starts().size();
    config.ReExecute = re_execute;
    // Starts follow the order of the ended list, Agent.exe before vardo2.exe. The second call
    // checks that the first one consumed the list.
    run->EndedPrograms = {1, 0};
    presenter.RestartEndedPrograms();
    presenter.RestartEndedPrograms();
    std::vector<std::string> started;
    for (std::size_t k = before; k < shell.starts().size(); ++k) started.push_back(shell.starts()[k].file);
    const std::vector<std::string> expected{"C:\\Morvalen\\Agent.exe", "C:\\Morvalen\\vardo2.exe"};
    // With re-execution off nothing starts, but the list is still emptied.
    EXPECT_EQ(started, re_execute ? expected : std::vector<std::string>());
    EXPECT_TRUE(run->EndedPrograms.empty());
  }
  // After the run's own end nothing is left to start when the window closes.
  run->EndedPrograms = {0};
  run->UpdateResultStatus[6].UpdateOn = true;
  // ReExecute is still true from the last pass. The run's end starts vardo2.exe (running and
  // updated) and Other.exe (requested), and then clears the ended list.
  presenter.RunFinished();
  const std::size_t at_end = shell.starts().size();
  presenter.RestartEndedPrograms();
  EXPECT_EQ(shell.starts().size(), at_end);
}

}  // namespace
}  // namespace morvalen::client

namespace morvalen::client {
namespace {

TEST_F(LauncherEndTest, SuccessSwapsTheLauncherAndHandsOverToTollexSilently) {
  // The second parameter "1" marks a logon start, which does not matter on success.
  StartedAs(" ", "1", " ", " ");
  run->UpdateDefaultInfo().INIT_SYSTEM = true;
  // The launcher path never composes a result report, so an update in slot 0 still shows no box.
  run->UpdateResultStatus[0].UpdateOn = true;  // Tollex was updated: still no report
  presenter.RunFinished();
  EXPECT_EQ(swaps, 1);
  ASSERT_EQ(shell.starts().size(), 1u);
  EXPECT_EQ(shell.starts()[0].file, "C:\\Morvalen\\Update\\Tollex.exe");
  // Each of the four parameters is quoted and separated by a space, in order.
  EXPECT_EQ(shell.starts()[0].parameters, R"(" " "1" " " " ")");
  EXPECT_EQ(shell.starts()[0].owner, view.handle);
  EXPECT_TRUE(boxes.shown.empty());
  // On the launcher path the system marker comes from INIT_SYSTEM.
  EXPECT_EQ(ini.IniRead(kConfig, "UpdateInfo", "InitialSystem", ""), "1");
  EXPECT_EQ(view.close_requests, 1);
}

TEST_F(LauncherEndTest, HandOverOutcomes) {
  struct Case {
    const char* name;
    const char* error_code;  // nullptr: no update error
    // The fields give the error code, whether the start is at logon, message output, log panel and
    // target on disk, then the expected starts, the box's cause lines and the last log line.
    bool start_execution, message_output, log_open, tollex_installed;
    int starts;
    const char* box_cause;  // the box's last lines, nullptr: no box
    const char* logged;
  } cases[] = {
      {"missing Tollex: nothing started, nothing said", nullptr, true, true, false, false, 0, nullptr, nullptr},
      {"log panel open: Tollex started, launcher stays", nullptr, false, true, true, true, 1, nullptr, nullptr},
      {"server database error", "CW31F", false, true, false, true, 0,
       "[서버 에러]\r\n- 업데이트 통신 실패          \r\n- 서버 데이터베이스 에러          ",
       "Program Close - Unable to proceed, Common Execute"},
      {"update code refused", "CW314", false, true, false, true, 0,
       "[설정 에러]\r\n- 업데이트 통신 실패          \r\n- 업데이트 코드 이상          ",
       "Program Close - Unable to proceed, Common Execute"},
      {"other error: no box", "92", false, true, false, true, 0, nullptr,
       "Program Close - Unable to proceed, Common Execute"},
      {"message output off", "CW31F", false, false, false, true, 0, nullptr,
       "Program Close - Unable to proceed, Common Execute"},
      {"logon start: logged only", "CW31F", true, true, false, true, 0, nullptr,
       "Program Close - Unable to proceed, Start Execute"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row builds its own launcher fixture. The anonymous subclass supplies the TestBody that
    // gtest's Test requires, which lets the fixture be built outside TEST_F.
    struct : LauncherEndTest {
      void TestBody() override {}
    } t;  // a fresh launcher per case
    t.StartedAs(" ", c.start_execution ? "1" : " ", " ", " ");
    t.run->config.MessageOutput = c.message_output;
    // Without the target file, the hand-over starts nothing and logs nothing, yet the swap still
    // happens.
    if (!c.tollex_installed) t.drive.files.RemoveFile("C:\\Morvalen\\Update\\Tollex.exe");
    // The log panel is opened before the run ends, so the window gets no close request.
    if (c.log_open) t.window.OnProgressImageDoubleClick();
    if (c.error_code) {
      t.run->UpdateResultStatus[0].UpdateError = true;
      t.run->UpdateResultStatus[0].UpdateErrorCode = c.error_code;
    }
    t.view.HideMinimised();
    EXPECT_EQ(t.presenter.LauncherResultMessage(), 1);
    EXPECT_EQ(static_cast<int>(t.shell.starts().size()), c.starts);
    // The swap runs only when no update error was recorded.
    EXPECT_EQ(t.swaps, c.error_code ? 0 : 1);
    if (c.box_cause) {
      ASSERT_EQ(t.boxes.shown.size(), 1u);
      EXPECT_EQ(t.boxes.shown[0].icon, MessageBoxIcon::kError);
      EXPECT_EQ(t.boxes.shown[0].buttons, MessageBoxButtons::kOk);
      EXPECT_EQ(t.boxes.shown[0].text, Ansi((std::string("업데이트 서버 연결에 실패하였습니다.          \r\n\r\n"
                                                         "시스템 관리자에게 문의하십시오.          \r\n\r\n") +
                                             c.box_cause)
                                                .c_str()));
    } else {
      EXPECT_TRUE(t.boxes.shown.empty());
    }
    // A failure in a common start brings the hidden window up before anything is shown.
    const bool brought_up = c.error_code && !c.start_execution;
    // This includes failures whose code has no box and failures with message output off.
    EXPECT_EQ(t.view.shown == testing::RecordingMainWindowView::Shown::kNormalInFront, brought_up);
    EXPECT_EQ(t.view.close_requests, c.log_open ? 0 : 1);
    const auto lines = t.Logged();
    if (c.logged) {
      ASSERT_FALSE(lines.empty());
      EXPECT_EQ(lines.back(), (common::testing::LoggedLine{"E1", "uClient.ResultMessage", "0", c.logged}));
    } else {
      // Successful hand-overs, even with no target to start, leave the log empty.
      EXPECT_TRUE(lines.empty());
    }
  }
}

}  // namespace
}  // namespace morvalen::client
