#include "support/logged_runs.h"

#include <gtest/gtest.h>

#include "platform/crash_trace.h"
#include "platform/text_codec.h"
#include "support/testing/written_logs.h"

namespace morvalen::support {
namespace {

using testing::RequestTelegram;
using testing::ResponseTelegram;
using Kind = PartResult::Kind;

constexpr int kMs = 1000;

// A run of program 6 as the level-5 log shows it, up to its final request.
void Exchanges(testing::WrittenLog& log, std::string_view update_code, std::string_view script_code,
               std::string_view final_code) {
  log.Step(5, "Request Update Infomation(06)");
  log.Send(RequestTelegram("R102", 6, "1.0.0.1", "CW121"));
  log.Recv(ResponseTelegram("A102", "SW121"));
  log.Send(RequestTelegram("R104", 6, "1.0.0.1", update_code, "1.0.0.2"));
  log.Recv(ResponseTelegram("A104", "SW141"));
  log.Send(RequestTelegram("R204", 6, "", script_code));
  log.Recv(ResponseTelegram("A204", "SW241"));
  log.Step(13, "Update Process End");
  log.Send(RequestTelegram("R301", 6, "1.0.0.1", final_code));
}

class LoggedRunsTest : public ::testing::Test {
 protected:
  testing::WrittenLog log;
};

TEST(LoggedRuns, OutcomeFollowsWhatEachProgramReported) {
  struct Case {
    const char* update_code;
    const char* script_code;
    const char* final_code;
    bool confirmed;  // the server's final confirmation arrived
    RunOutcome outcome;
    Kind update, script;
    std::string reason;  // UTF-8
  } cases[] = {
      {"CW141", "CW241", "CW311", true, RunOutcome::kUpdated, Kind::kApplied, Kind::kApplied, ""},
      {"CW147", "CW247", "CW311", true, RunOutcome::kNothingToDo, Kind::kNothingToDo, Kind::kNothingToDo, ""},
      {"CW148", "CW241", "CW311", true, RunOutcome::kUpdated, Kind::kNothingToDo, Kind::kApplied, ""},
      {"CW146", "CW241", "CW311", true, RunOutcome::kFailed, Kind::kFailed, Kind::kApplied, ""},
      {"CW149", "CW247", "CW311", true, RunOutcome::kFailed, Kind::kFailed, Kind::kNothingToDo, ""},
      {"CW141", "CW246", "CW311", true, RunOutcome::kFailed, Kind::kApplied, Kind::kFailed, ""},
      {"CW141", "CW241", "CW31F", true, RunOutcome::kFailed, Kind::kApplied, Kind::kApplied,
       "CW31F 업데이트 통신 실패 - 데이터베이스 에러"},
      // The final request went out but the server never confirmed it.
      {"CW141", "CW241", "CW311", false, RunOutcome::kUnfinished, Kind::kApplied, Kind::kApplied, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.update_code) + " " + c.script_code + " " + c.final_code);
    testing::WrittenLog log;
    log.Run("Tollex");
    Exchanges(log, c.update_code, c.script_code, c.final_code);
    if (c.confirmed) log.Recv(ResponseTelegram("A301", "SW311"));
    std::vector<LoggedRun> runs = log.Runs();
    ASSERT_EQ(runs.size(), 1u);
    const LoggedRun& run = runs[0];
    EXPECT_EQ(run.outcome, c.outcome);
    EXPECT_EQ(platform::AnsiToUtf8(run.reason), c.reason);
    ASSERT_EQ(run.programs.size(), 1u);
    EXPECT_EQ(run.programs[0].code, 6);
    EXPECT_EQ(run.programs[0].update.kind, c.update);
    EXPECT_EQ(run.programs[0].update.code, c.update_code);
    EXPECT_EQ(run.programs[0].script.kind, c.script);
  }
}

// The log holds a telegram's STX and ETX raw; logs of a few builds named
// them ("<STX>"). A PC keeps both kinds for days.
TEST_F(LoggedRunsTest, TelegramsReadTheSameWithTheirControlBytesNamedOrRaw) {
  log.Run("Tollex");
  Exchanges(log, "CW146", "CW241", "CW311");
  log.Recv(ResponseTelegram("A301", "SW311"));
  const std::string raw = log.drive.files.ReadFile(log.File()).value_or("");
  ASSERT_NE(raw.find("Send(150): \x02R104"), std::string::npos);
  std::string named;
  for (const char c : raw) named += c == '\x02' ? "<STX>" : c == '\x03' ? "<ETX>" : std::string(1, c);
  for (const bool is_raw : {true, false}) {
    SCOPED_TRACE(is_raw ? "raw" : "named");
    if (!is_raw) {
      ASSERT_TRUE(log.drive.files.WriteFile(log.File(), named));
    }
    std::vector<LoggedRun> runs = log.Runs();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].outcome, RunOutcome::kFailed);
    ASSERT_EQ(runs[0].programs.size(), 1u);
    EXPECT_EQ(runs[0].programs[0].update.code, "CW146");
    EXPECT_EQ(runs[0].programs[0].to_version, "1.0.0.2");
  }
}

TEST_F(LoggedRunsTest, UpdatedProgramCarriesItsVersionsAndTheRunItsTimes) {
  log.Run("Tollex");
  log.At(9, 0, 1, 250);
  Exchanges(log, "CW141", "CW241", "CW311");
  log.At(9, 2, 3, 500);
  log.Recv(ResponseTelegram("A301", "SW311"));
  LoggedRun run = log.Runs().at(0);
  EXPECT_EQ(run.program, "Tollex");
  EXPECT_EQ(run.version, "1.0.0.1");
  EXPECT_EQ(run.start_ms, (9 * 3600 + 1) * kMs + 250);
  EXPECT_EQ(run.end_ms, (9 * 3600 + 2 * 60 + 3) * kMs + 500);
  EXPECT_EQ(run.programs[0].from_version, "1.0.0.1");
  EXPECT_EQ(run.programs[0].to_version, "1.0.0.2");
  EXPECT_EQ(platform::AnsiToUtf8(run.programs[0].update.text), "업데이트 결과 전송");
}

// Below level 2 no telegram is logged: the step lines tell what happened.
TEST(LoggedRuns, AtLevelOneTheStepLinesTell) {
  struct Case {
    std::vector<std::pair<int, std::string>> steps;
    RunOutcome outcome;
    Kind update;
  } cases[] = {
      {{{5, "Request Update Infomation(06)"}, {6, "Request Update Progress(06)"},
        {7, "Download File Complete(06), Update File Count = 1 Files, Size = 10 Bytes"},
        {8, "Request Update Result(06)"}, {13, "Update Process End"}},
       RunOutcome::kUpdated, Kind::kApplied},
      {{{5, "Request Update Infomation(06)"}, {6, "Update Skip(06)"}, {8, "Request Update Result(06)"},
        {13, "Update Process End"}},
       RunOutcome::kNothingToDo, Kind::kNotReported},
      {{{5, "Request Update Infomation(06)"}, {6, "Request Update Progress(06)"},
        {7, "Download File Error(06), Update File Count = 0 Files, Size = 0 Bytes"},
        {8, "Request Update Result(06)"}, {13, "Update Process End"}},
       RunOutcome::kFailed, Kind::kFailed},
      // The run stops during the download: no end step.
      {{{5, "Request Update Infomation(06)"}, {6, "Request Update Progress(06)"}}, RunOutcome::kUnfinished,
       Kind::kNotReported},
  };
  for (const Case& c : cases) {
    testing::WrittenLog log;
    log.Run("Tollex", 1);
    for (const auto& [step, text] : c.steps) log.Step(step, text);
    LoggedRun run = log.Runs().at(0);
    SCOPED_TRACE(c.steps.back().second);
    EXPECT_EQ(run.outcome, c.outcome);
    ASSERT_EQ(run.programs.size(), 1u);
    EXPECT_EQ(run.programs[0].update.kind, c.update);
    if (c.update == Kind::kFailed) {
      EXPECT_NE(run.programs[0].update.text.find("Download File Error(06)"), std::string::npos);
    }
  }
}

// Error lines count by their type, whatever they say: a run that stops after
// one has failed, for the reason its first error line gives.
TEST_F(LoggedRunsTest, RunThatStopsAfterAnErrorLineFailedForItsReason) {
  log.Run("Tollex");
  log.Line("L1", "Socket Connecting...(0)");
  log.Line("E1", "Exception Error - EIdSocketError, Socket Error # 10061\r\nConnection refused.", "-1",
           "dSocket.IdTCPClientConnect");
  log.Line("E5", "Socket Connect Fail!!", "-1");
  log.Line("E1", "UpdateServer Connect Fail - Common Execute", "-900");
  log.Run("Tollex");
  log.Step(5, "Request Update Infomation(06)");
  log.Line("E1", "Receive stopped: the connection was lost in the update block of program 06", "-1");
  std::vector<LoggedRun> runs = log.Runs();
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].outcome, RunOutcome::kFailed);
  EXPECT_EQ(runs[0].reason, "Exception Error - EIdSocketError, Socket Error # 10061 Connection refused.");
  ASSERT_EQ(runs[0].errors.size(), 2u) << "E1 lines only";
  EXPECT_EQ(runs[0].errors[0].function, "dSocket.IdTCPClientConnect");
  EXPECT_EQ(runs[0].unreadable_lines, 0) << "the message's second line belongs to it";
  EXPECT_EQ(runs[1].outcome, RunOutcome::kFailed);
  EXPECT_EQ(runs[1].reason, "Receive stopped: the connection was lost in the update block of program 06");
}

// A run keeps the E1 lines a report shows and counts the others, so that a
// log of millions of them costs no more than one of a few.
TEST_F(LoggedRunsTest, RunKeepsTheErrorLinesShownAndCountsTheRest) {
  log.Run("Tollex");
  log.Line("E1", "first: " + std::string(3 * kKeptTextLimit, 'x'), "-1");
  for (int k = 1; k < 70; ++k) log.Line("E1", "error " + std::to_string(k), "-1");
  std::vector<LoggedRun> runs = log.Runs();
  ASSERT_EQ(runs.size(), 1u);
  ASSERT_EQ(runs[0].errors.size(), kErrorLinesKept);
  EXPECT_EQ(runs[0].ErrorCount(), 70);
  EXPECT_EQ(runs[0].errors.back().text, "error " + std::to_string(kErrorLinesKept - 1));
  EXPECT_EQ(runs[0].errors.front().text.size(), kKeptTextLimit);
  EXPECT_EQ(runs[0].outcome, RunOutcome::kFailed);
  EXPECT_EQ(runs[0].reason.substr(0, 9), "first: xx");
}

// With the update service switched off, a start removes the logon start and
// ends in its window's creation, before its start line.
TEST_F(LoggedRunsTest, StartWithTheServiceSwitchedOffIsShownAsSuch) {
  const std::string removed = "UnRegister StartProgram - MorvalenUpdateService, "
                              "HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run";
  const std::string started = "Program Start - Tollex";
  struct Case {
    const char* why;
    std::vector<std::string> lines;
    RunOutcome outcome;
  } cases[] = {
      {"service off", {removed}, RunOutcome::kServiceOff},
      {"service off, two registry paths", {removed, removed}, RunOutcome::kServiceOff},
      {"first use answered No: the run goes on", {removed, started}, RunOutcome::kUnfinished},
      {"logon start removed after the start line", {started, removed}, RunOutcome::kUnfinished},
  };
  for (const Case& c : cases) {
    log.Run("Tollink");
    for (const std::string& line : c.lines) {
      log.Line("L1", line, "1", line == started ? "uClient.FormCreate" : "pDefine.RegisterStartProgram");
    }
  }
  std::vector<LoggedRun> runs = log.Runs();
  ASSERT_EQ(runs.size(), std::size(cases));
  for (std::size_t k = 0; k < runs.size(); ++k) EXPECT_EQ(runs[k].outcome, cases[k].outcome) << cases[k].why;
}

// A run whose program crashed ends in the handler's line, whatever came
// before it and at any level; a crash line that is not the run's last (a
// later line of the same process follows) does not make the run crashed.
TEST(LoggedRuns, RunEndingInACrashLineCrashed) {
  const std::string crash = platform::CrashMessage({0xC0000005, "Tollink.exe", 0x1A2B0, "Tollink_20261216_090003_88.dmp"});
  struct Case {
    const char* name;
    int level;
    bool confirmed_end;   // the server confirmed the run's end before the crash
    bool line_after;      // another line of the run follows the crash line
    RunOutcome outcome;
  } cases[] = {
      {"crash in the middle", 5, false, false, RunOutcome::kCrashed},
      {"crash at level 1", 1, false, false, RunOutcome::kCrashed},
      {"crash while closing after a confirmed end", 5, true, false, RunOutcome::kCrashed},
      {"crash line followed by another", 5, false, true, RunOutcome::kFailed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::WrittenLog log;
    log.Run("Tollink", c.level);
    Exchanges(log, "CW141", "CW241", "CW311");
    if (c.confirmed_end) log.Recv(ResponseTelegram("A301", "SW311"));
    log.Line("E1", crash, "-1", platform::kCrashFunction);
    if (c.line_after) log.Line("L1", "Program Close");
    log.Run("Tollex");
    log.Line("L1", "Program Start - Tollex");
    std::vector<LoggedRun> runs = log.Runs();
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].outcome, c.outcome);
    if (c.outcome == RunOutcome::kCrashed) {
      EXPECT_EQ(runs[0].reason, crash);
    }
    EXPECT_EQ(runs[1].outcome, RunOutcome::kUnfinished) << "the next run is not touched";
  }
}

TEST_F(LoggedRunsTest, LinesThatCannotBeReadAreCountedAndStopNothing) {
  log.Run("Tollex");
  log.At(10, 0, 0);
  log.Step(5, "Request Update Infomation(06)");
  log.Raw("[ 1.0.0.1 ] [ 10:00:01.000 ] [ 0   ");  // cut by a crash: no line end
  log.Run("Tollink");
  log.At(10, 5, 0);
  log.Line("L1", "Program Start - Tollink");
  log.Raw("[ Send 10:05:01 ] 0450050012341234\r\n\x01\x02\xfe garbage\r\n");  // another program's lines
  log.Step(13, "Update Process End");
  std::vector<LoggedRun> runs = log.Runs();
  ASSERT_EQ(runs.size(), 2u) << "the cut line does not swallow the next start header";
  EXPECT_EQ(runs[0].unreadable_lines, 1);
  EXPECT_EQ(runs[0].end_ms, 10 * 3600 * kMs);
  EXPECT_EQ(runs[1].program, "Tollink");
  EXPECT_EQ(runs[1].unreadable_lines, 2);
  EXPECT_EQ(runs[1].outcome, RunOutcome::kNothingToDo);
}

// The retention report is written before its run's header, at that run's start.
TEST_F(LoggedRunsTest, RetentionReportNeitherMakesARunNorStretchesThePreviousOne) {
  log.Run("Tollex");
  log.At(8, 0, 0);
  log.Line("L1", "Program Start - Tollex");
  log.At(8, 0, 5);
  log.Step(13, "Update Process End");
  log.Raw("[ 1.0.0.1 ] [ 14:00:00.000 ] [ 0          ] [ RS ] [ pDefine.LogFileDelete          ] [ 1     ] "
          "[ ## ] [ Delete Count: 3, Delete Path: C:\\Morvalen\\Update\\Log\\Tollex\\ ] \r\n");
  log.Run("Tollex");
  log.At(14, 0, 0);
  log.Line("L1", "Program Start - Tollex");
  std::vector<LoggedRun> runs = log.Runs();
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].end_ms, (8 * 3600 + 5) * kMs);
  EXPECT_EQ(runs[1].start_ms, 14 * 3600 * kMs);
}

// A file rotated during a run: the backup holds its start, the day's file goes on without a header.
TEST_F(LoggedRunsTest, RunGoesOnFromTheBackupIntoTheDaysFile) {
  log.Run("Tollex");
  log.At(11, 0, 0);
  log.Step(5, "Request Update Infomation(06)");
  const std::string backup = std::string(testing::kUpdateLogFolder) + "Tollex_20261216_261216110001.log";
  ASSERT_TRUE(log.drive.files.RenameFile(log.File(), backup));
  log.At(11, 0, 2);
  log.Send(RequestTelegram("R104", 6, "1.0.0.1", "CW141", "1.0.0.2"));
  log.Recv(ResponseTelegram("A301", "SW311"));
  std::vector<LoggedRun> runs = log.Runs({backup, log.File()});
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].outcome, RunOutcome::kUpdated);
  EXPECT_EQ(runs[0].end_ms, (11 * 3600 + 2) * kMs);
  ASSERT_EQ(runs[0].spans.size(), 2u);
  EXPECT_EQ(runs[0].spans[0].file, backup);
  EXPECT_EQ(runs[0].spans[1].begin, 0u);
  EXPECT_EQ(runs[0].spans[1].end, log.drive.files.FileSize(log.File()));
}

}  // namespace
}  // namespace morvalen::support
