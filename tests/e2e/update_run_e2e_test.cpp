// Whole update runs of Tollex and Tollink against the update-server
// simulator (tools/update-server), natively: real sockets, the receive
// thread, the posix event loop and its timers, the recording window. Short
// time-outs; no test waits out the real defaults.
#include <gtest/gtest.h>

#include <sstream>
#include <thread>

#include "client/testing/test_run.h"
#include "platform/posix/testing/loopback_listener.h"
#include "simulator_thread.h"

namespace morvalen {
namespace {

using namespace std::chrono_literals;
using Variant = common::ProgramVariant;

using Simulator = testing::SimulatorThread;

using Types = std::vector<std::string>;

struct RunCase {
  const char* name;
  Variant variant;
  std::string scenario;
  Types requests;  // as the simulator received them
};

std::string Program(Variant variant) { return variant == Variant::kTollink ? "0" : "6"; }

void RunAndCheck(const RunCase& c, client::testing::TestRun& t, Simulator& sim) {
  ASSERT_TRUE(t.RunToEnd()) << c.name;
  sim.Stop();
  EXPECT_EQ(t.presenter.finished, 1) << c.name;
  EXPECT_EQ(sim.Requests(), c.requests) << c.name << "\n" << sim.RecordText();
}

TEST(UpdateRunAgainstSimulatorTest, CompleteRunsOfBothVariants) {
  const std::string files = "file1 = C:\\Morvalen\\a.exe | 0 | random:300000\n"
                            "file2 = C:\\Morvalen\\b.ocx | 1 | text:control\n";
  const std::string script = "item1 = ini | C:\\Morvalen\\Vardo_setting.ini | Server | Port | 9100\n"
                             "item2 = file | C:\\Morvalen\\Help\\notes.txt | text:notes\n"
                             "item3 = delete | C:\\Morvalen\\old.dll\n"
                             "item4 = skip\n";
  const RunCase cases[] = {
      {"Tollex, nothing to update", Variant::kTollex, "", {"R102", "F104", "R104", "R202", "R204", "R301"}},
      {"Tollink, nothing to update", Variant::kTollink, "", {"R102", "R104", "R301"}},
      {"Tollex, one program updated", Variant::kTollex, "[Program 6]\nupdate_id = 1001\nget_code = 0000\n" + files,
       {"R102", "R103", "R104", "R202", "R204", "R301"}},
      {"Tollink, Tollex updated", Variant::kTollink, "[Program 0]\nupdate_id = 1001\n" + files,
       {"R102", "R103", "R104", "R301"}},
      {"Tollex, scripts", Variant::kTollex, "[Program 6]\nscript_id = 2001\n" + script,
       {"R102", "F104", "R104", "R202", "R203", "R204", "R301"}},
  };
  for (const RunCase& c : cases) {
    Simulator sim(c.scenario);
    client::testing::TestRun t(c.variant, sim.port());
    RunAndCheck(c, t, sim);
    const int slot = c.variant == Variant::kTollink ? 0 : 6;
    const protocol::TUpdateResultStatus& result = t.run->UpdateResultStatus[slot];
    EXPECT_FALSE(result.UpdateError) << c.name;
    if (c.scenario.find("file1") != std::string::npos) {
      EXPECT_TRUE(result.UpdateComplete) << c.name;
      EXPECT_FALSE(result.UpdateSizeError) << c.name;
      EXPECT_EQ(result.UpdateFileCount, 2) << c.name;
      EXPECT_EQ(result.UpdateFileSize, 300007) << c.name;
      ASSERT_EQ(t.apply.files.size(), 2u) << c.name;
      EXPECT_TRUE(t.apply.files[1].ocx) << c.name;
      EXPECT_EQ(t.apply.files[1].content, "control") << c.name;
    }
    if (c.scenario.find("item1") != std::string::npos) {
      EXPECT_TRUE(result.ScriptComplete) << c.name;
      EXPECT_EQ(result.ScriptIniCount, 1) << c.name;
      // The skipped item is a file the server could not give: the block is not
      // whole, so its file is not put in place; only the deletion counts.
      EXPECT_EQ(result.ScriptFileCount, 1) << c.name;
      EXPECT_TRUE(result.ScriptSizeError) << c.name;
      ASSERT_EQ(t.apply.inis.size(), 1u);
      EXPECT_EQ(t.apply.inis[0].value, "9100");
    }
  }
}

TEST(UpdateRunAgainstSimulatorTest, TwoProgramsAreHandledOneAfterTheOther) {
  Simulator sim("[Program 6]\nupdate_id = 1\nget_code = 0000\nfile1 = C:\\Morvalen\\vardo2.exe | 0 | text:six\n"
                "[Program 7]\nupdate_id = 2\nget_code = 0000\nfile1 = C:\\Morvalen\\tuvik2.exe | 0 | text:seven\n");
  client::testing::TestRun t(Variant::kTollex, sim.port());
  t.SetPrograms({"6", "7"});
  RunAndCheck({"two programs", Variant::kTollex, "",
               {"R102", "R103", "R104", "R202", "R204", "R102", "R103", "R104", "R202", "R204", "R301"}},
              t, sim);
  ASSERT_EQ(t.apply.files.size(), 2u);
  EXPECT_EQ(t.apply.files[0].content, "six");
  EXPECT_EQ(t.apply.files[1].content, "seven");
}

TEST(UpdateRunAgainstSimulatorTest, DeviceCodeAndUpdateCodeBranches) {
  {
    Simulator sim("[Server]\ndevice_code = 0000004711\n");
    client::testing::TestRun t(Variant::kTollex, sim.port());
    t.run->config.UpdateDefaultInfo.DEVICE_CODE.clear();
    RunAndCheck({"no device code", Variant::kTollex, "", {"R101", "R102", "F104", "R104", "R202", "R204", "R301"}}, t,
                sim);
    EXPECT_EQ(t.run->config.UpdateDefaultInfo.DEVICE_CODE, "0000004711");
  }
  for (Variant variant : {Variant::kTollex, Variant::kTollink}) {
    Simulator sim("");
    client::testing::TestRun t(variant, sim.port());
    t.run->config.UpdateDefaultInfo.UPDATE_CODE = "123456789";
    RunAndCheck({"update code of 9 characters", variant, "", {"R301"}}, t, sim);
    EXPECT_EQ(t.run->UpdateResultStatus[0].UpdateErrorCode, "CW314");
  }
}

// Each failure the server can cause ends the run through R301 with the code
// that names it; the server full and the unreachable server end it as a
// failed connection.
TEST(UpdateRunAgainstSimulatorTest, ServerFailuresEndTheRunWithTheirCodes) {
  const struct {
    const char* name;
    const char* fault;
    const char* code;
  } cases[] = {
      {"type mismatch", "R102 = type A104", "CW31A"},
      {"database error", "R102 = db-error", "CW31F"},
  };
  for (const auto& c : cases) {
    for (Variant variant : {Variant::kTollex, Variant::kTollink}) {
      Simulator sim(std::string("[Faults]\n") + c.fault + "\n");
      client::testing::TestRun t(variant, sim.port());
      RunAndCheck({c.name, variant, "", {"R102", "R301"}}, t, sim);
      const int slot = std::stoi(Program(variant));
      EXPECT_EQ(t.run->UpdateResultStatus[slot].UpdateErrorCode, c.code) << c.name;
      EXPECT_NE(sim.RecordText().find(std::string(c.code)), std::string::npos) << c.name;
    }
  }
}

TEST(UpdateRunAgainstSimulatorTest, FullServerEndsAsAFailedConnection) {
  for (Variant variant : {Variant::kTollex, Variant::kTollink}) {
    Simulator sim("[Faults]\nR102 = server-full\n");
    client::testing::TestRun t(variant, sim.port());
    t.run->config.MessageOutput = true;
    ASSERT_TRUE(t.RunToEnd());
    ASSERT_EQ(t.presenter.errors.size(), 1u);
    EXPECT_NE(t.presenter.errors[0].find("Maximum Connection Limit Exceeded"), std::string::npos);
    EXPECT_TRUE(t.run->ClientInfo.ConnectFail);
  }
}

TEST(UpdateRunAgainstSimulatorTest, UnreachableServerIsTriedSixTimesByTollexAndTwentyOneByTollink) {
  platform::testing::UnreachablePort unreachable;
  for (Variant variant : {Variant::kTollex, Variant::kTollink}) {
    client::testing::TestRun t(variant, unreachable.port());
    t.server.ConnectTimeOut = 20;  // retries every 520 ms
    t.run->config.MessageOutput = true;
    ASSERT_TRUE(t.RunToEnd(30s));
    const int attempts = variant == Variant::kTollink ? 21 : 6;
    int connecting = 0;
    for (const std::string& line : t.presenter.log_lines)
      if (line.find("Socket Connecting...(") != std::string::npos) ++connecting;
    EXPECT_EQ(connecting, attempts);
    ASSERT_EQ(t.presenter.errors.size(), 1u);
    EXPECT_NE(t.presenter.errors[0].find(variant == Variant::kTollink ? "(20)" : "(5)"), std::string::npos);
    EXPECT_NE(t.presenter.errors[0].find("Socket Error # 10061 Connection refused."), std::string::npos);
  }
}

// An address of 300 characters, as the launcher's settings panel stores it:
// no name can be looked up, so every attempt fails with a socket error and
// the run ends as a failed connection.
TEST(UpdateRunAgainstSimulatorTest, OverlongServerAddressEndsAsAFailedConnection) {
  client::testing::TestRun t(Variant::kTollink, 1);
  t.server.Addr = std::string(300, 'a');
  t.server.ConnectTimeOut = 20;
  t.run->config.MessageOutput = true;
  ASSERT_TRUE(t.RunToEnd(30s));
  ASSERT_EQ(t.presenter.errors.size(), 1u);
  EXPECT_NE(t.presenter.errors[0].find("(20)"), std::string::npos) << t.presenter.errors[0];
  EXPECT_NE(t.presenter.errors[0].find("Socket Error # "), std::string::npos) << t.presenter.errors[0];
  EXPECT_TRUE(t.run->ClientInfo.ConnectFail);
}

// A server that cuts the connection in the middle of a file, stalls in a
// block, or leaves a request unanswered: at logon the run ends by itself,
// saying why, and nothing of a cut file is applied.
TEST(UpdateRunAgainstSimulatorTest, RunsTheServerLeavesInTheMiddleEndByThemselves) {
  // The waits are short only where the case is about waiting: a cut or a
  // broken block ends the run by itself, and on a busy machine a short wait
  // there would end it first, for the wrong reason.
  const struct {
    const char* fault;
    const char* said;
    bool block_read;  // the announced items (none) were read in full
    std::chrono::milliseconds wait;
  } cases[] = {
      {"R103 = cut-block 5000", "Connection Lost - ", false, 10s},
      {"R103 = cut-block 5000, stall", "Block Stalled - No Data For 300 ms", false, 300ms},
      {"R102 = silent", "No Answer - Request R102, Waited 300 ms", false, 300ms},
      {"R103 = count 0", "Broken Block - ", true, 10s},
  };
  for (const auto& c : cases) {
    client::ConnectionOptions waits;
    waits.answer_limit = c.wait;
    waits.block_stall_limit = c.wait;
    for (Variant variant : {Variant::kTollex, Variant::kTollink}) {
      SCOPED_TRACE(std::string(c.fault) + (variant == Variant::kTollink ? ", Tollink" : ", Tollex"));
      const std::string program = Program(variant);
      Simulator sim("[Program " + program + "]\nupdate_id = 1\nget_code = 0000\n"
                    "file1 = C:\\Morvalen\\big.bin | 0 | random:200000\n[Faults]\n" + c.fault + "\n");
      client::testing::TestRun t(variant, sim.port());
      t.run->config.ExecParam2 = "1";
      ASSERT_TRUE(t.RunToEnd(30s, waits));
      EXPECT_EQ(t.presenter.closed, 1);
      EXPECT_TRUE(t.presenter.HasLog(c.said)) << t.LogText();
      EXPECT_NE(t.LogText().find("UpdateServer Connect Fail - Start Execute"), std::string::npos);
      EXPECT_EQ(t.run->UpdateResultStatus[std::stoi(program)].UpdateComplete, c.block_read);
      EXPECT_TRUE(t.apply.files.empty());
    }
  }
}

}  // namespace
}  // namespace morvalen
