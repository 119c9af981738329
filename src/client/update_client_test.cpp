// Whole update runs against a scripted loopback server: real sockets, the
// posix event loop with its timers, the receive thread; recording window.
#include "client/update_client.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "client/replace_journal.h"
#include "client/testing/scripted_server.h"
#include "client/testing/test_run.h"
#include "platform/posix/testing/loopback_listener.h"

namespace morvalen::client {
namespace {

using namespace std::chrono_literals;
using testing::Answer;
using testing::ScriptedServer;
using testing::TestRun;
using Types = std::vector<std::string>;

// Returns the UTF-8 text unchanged as a std::string. The step texts the presenter records are
// compared against it byte for byte.
std::string U(std::string_view utf8) { return std::string(utf8); }

// True when any recorded line holds part anywhere inside it. An empty list of lines gives false,
// so a check on it fails rather than passes.
bool Contains(const std::vector<std::string>& lines, std::string_view part) {
  return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

// The answers of a server with updates: two files for the program, and a
// script of one INI item, one file and one deletion.
ScriptedServer::Reply WithUpdates(const std::string& request) {
  // Skips the leading STX byte and takes the four-character request type: "\x02R102..." gives
  // "R102", which picks the answer below.
  const std::string type = request.substr(1, 4);
  // Offers update 77 with selector "0000" in REMARK_03. The test using this server expects no F104
  // upload for that selector.
  if (type == "R102") return {Answer("A102", "SW121", {{"UPDATE_ID", "77"}, {"REMARK_01", "vardo2.exe"}, {"REMARK_03", "0000"}})};
  if (type == "R103") {
    // Two update items. The second has the extra true argument and reaches the apply port with ocx
    // set; its 5000 bytes plus the 17 of "new program bytes" make the announced 5017.
    std::string block = testing::UpdateFile("C:\\Morvalen\\vardo2.exe", "new program bytes") +
                        testing::UpdateFile("C:\\Morvalen\\card.ocx", std::string(5000, 'x'), true);
    // UPDATE_COUNT and UPDATE_SIZE must agree with the block that follows (2 files, 17 + 5000
    // bytes), or the run records a count or size error instead of UpdateComplete.
    return {Answer("A103", "SW131", {{"UPDATE_COUNT", "0002"}, {"UPDATE_SIZE", "5017"}}) + block};
  }
  // Names script S9. REMARK_02 carries the same 3 that the A203 answer repeats.
  if (type == "R202") return {Answer("A202", "SW221", {{"SCRIPT_ID", "S9"}, {"REMARK_02", "3"}})};
  if (type == "R203") {
    // Each script item starts with a "0" or "1" line. The "0" item reaches the apply port as one
    // INI entry (file, section, key, value 9100); the "1" items arrive as files, with FileData
    // only after a.txt and none after the "(DEL)" path.
    std::string block = "0\r\n" + testing::Encoded("C:\\Morvalen\\Vardo_setting.ini") + "\r\n" +
                        testing::Encoded("Server") + "\r\n" + testing::Encoded("Port") + "\r\n" +
                        testing::Encoded("9100") + "\r\n" + "1\r\n" + testing::Encoded("C:\\Morvalen\\a.txt") +
                        "\r\n" + testing::FileData("abc") + "1\r\n" + testing::Encoded("(DEL)C:\\Morvalen\\old.dll") +
                        "\r\n";
    // SCRIPT_COUNT 2 counts the two file items, matching ScriptFileCount 2 beside ScriptIniCount
    // 1. SCRIPT_SIZE 3 is the three bytes of "abc".
    return {Answer("A203", "SW231", {{"REMARK_02", "3"}, {"SCRIPT_COUNT", "2"}, {"SCRIPT_SIZE", "3"}}) + block};
  }
  // Every other request type, such as R104, R204 and R301, gets the nothing-to-update answer, so
  // the run proceeds to its end.
  return testing::NothingToUpdate(request);
}

// Runs a whole Tollex run against a server with nothing new. The run still visits every step and
// ends only after the R301 exchange.
TEST(UpdateRunTest, NothingToUpdateWalksEveryStepAndEndsWithTheServersConfirmation) {
  ScriptedServer server(testing::NothingToUpdate);
  TestRun t(common::ProgramVariant::kTollex, server.port());
  ASSERT_TRUE(t.RunToEnd());
  EXPECT_EQ(t.presenter.finished, 1);
  // F104 follows R102 even though the server offered nothing to upload. R103 and R203 are absent
  // because nothing was offered.
  EXPECT_EQ(server.Types(), (Types{"R102", "F104", "R104", "R202", "R204", "R301"}));
  // Every request line (second byte 'R') must be exactly 150 bytes. The F104 line is exempt
  // because its second byte is 'F'.
  for (const std::string& line : server.Lines())
    if (line.substr(1, 1) == "R") {
      EXPECT_EQ(line.size(), 150u) << line;
    }
  // The announcement is STX, "F104", the selector, then ETX. With an empty selector nothing stands
  // between the type and ETX.
  EXPECT_EQ(server.Lines()[1], "\x02" "F104\x03") << "an empty selector still announces the upload";
  const Types& steps = t.presenter.steps;
  EXPECT_EQ(steps.front(), U("  [01] 업데이트 서버 연결 중..."));
  EXPECT_TRUE(Contains(steps, U("  [05] 업데이트 정보 요청  \"바르도\"")));
  EXPECT_TRUE(Contains(steps, U("  [06] 업데이트 진행 중지  \"바르도\" -> ")));
  EXPECT_EQ(steps.back(), U("  [13] 업데이트 통신 완료"));
  EXPECT_TRUE(t.presenter.HasLog("Update Process[01] - Update Server Connected(OK)"));
  EXPECT_TRUE(t.run->UpdateProcessStatus.UPDATE_CLOSE);
  // Tollex results are read from slot 6 of UpdateResultStatus, as in the other Tollex tests.
  // Tollink results sit in slot 0.
  EXPECT_TRUE(t.run->UpdateResultStatus[6].UpdateAlready);
  // The first text shown in the file-path label starts with the five-character result code and " -
  // ".
  EXPECT_EQ(t.presenter.file_paths.front().substr(0, 8), "SW129 - ");
}

TEST(UpdateRunTest, UpdateFilesAndScriptItemsReachTheApplyOperationsAndTheirCountsTheServer) {
  ScriptedServer server(WithUpdates);
  TestRun t(common::ProgramVariant::kTollex, server.port());
  ASSERT_TRUE(t.RunToEnd());
  // Selector "0000" from the R102 answer means no F104 is sent, while R103 and R203 now appear
  // because files and a script were offered.
  EXPECT_EQ(server.Types(), (Types{"R102", "R103", "R104", "R202", "R203", "R204", "R301"}))
      << "selector 0000: no upload";
  const auto& files = t.apply.files;
  // Four apply calls in arrival order: the two update files, then the script's a.txt and its
  // deletion. The INI item goes to inis instead.
  ASSERT_EQ(files.size(), 4u);
  EXPECT_EQ(files[0].proc_type, "Update");
  EXPECT_EQ(files[0].path, "C:\\Morvalen\\vardo2.exe");
  EXPECT_EQ(files[0].content, "new program bytes");
  EXPECT_FALSE(files[0].ocx);
  EXPECT_TRUE(files[1].ocx);
  EXPECT_EQ(files[1].content.size(), 5000u);
  // total is the announced UPDATE_SIZE of the whole block (5017), not the 5000 bytes of this one
  // file.
  EXPECT_EQ(files[1].total, 5017);
  EXPECT_EQ(files[2].proc_type, "Script");
  EXPECT_EQ(files[2].content, "abc");
  EXPECT_EQ(files[3].path, "(DEL)C:\\Morvalen\\old.dll");
  // The "(DEL)" item carries no FileData in the block, so it reaches the apply port without a
  // stream.
  EXPECT_FALSE(files[3].has_stream);
  ASSERT_EQ(t.apply.inis.size(), 1u);
  EXPECT_EQ(t.apply.inis[0].value, "9100");

  const protocol::TUpdateResultStatus& result = t.run->UpdateResultStatus[6];
  EXPECT_TRUE(result.UpdateComplete);
  EXPECT_FALSE(result.UpdateSizeError);
  EXPECT_EQ(result.UpdateFileCount, 2);
  EXPECT_EQ(result.UpdateFileSize, 5017);
  EXPECT_TRUE(result.ScriptComplete);
  EXPECT_EQ(result.ScriptIniCount, 1);
  EXPECT_EQ(result.ScriptFileCount, 2);
  // Lines are R102, R103, R104 in that order, so index 2 is the update result request.
  const std::string r104 = server.Lines()[2];
  // The result code field starts at offset 50 and is five characters wide.
  EXPECT_EQ(r104.substr(50, 5), "CW141");
  // UPDATE_ID 77 is right-aligned in a 12-character field at offset 55: ten spaces then "77".
  EXPECT_EQ(r104.substr(55, 12), std::string(10, ' ') + "77");
  // File count 2 is right-aligned in 20 characters at offset 109; the size 5017 follows at 129 and
  // ends at byte 149 of the 150.
  EXPECT_EQ(r104.substr(109, 20), std::string(19, ' ') + "2");
  EXPECT_EQ(r104.substr(129, 20), std::string(16, ' ') + "5017");
  // Index 5 is R204, after R102, R103, R104, R202 and R203.
  const std::string r204 = server.Lines()[5];
  EXPECT_EQ(r204.substr(50, 5), "CW241");
  EXPECT_TRUE(Contains(t.presenter.steps, U("  [07] 파일 다운로드 완료  \"바르도\"")));
  EXPECT_TRUE(Contains(t.presenter.steps, U("  [11] 스크립트 다운로드 완료  \"바르도\"")));
}

// Splits on CRLF only. Text after the last CRLF is dropped, an empty text gives no lines, and two
// CRLFs in a row give an empty line; end is set by the loop condition before its first use.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t at = 0, end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
    lines.push_back(text.substr(at, end - at));
  return lines;
}

// What technicians read: the receive side's lines carry its handle, each
// request is logged as sent before its answer, and an orderly end logs the
// connection's last three states.
TEST(UpdateRunTest, LogOfARunLineForLine) {
  ScriptedServer server(WithUpdates);
  TestRun t(common::ProgramVariant::kTollex, server.port());
  t.log.LogWriteFlag = 5;
  t.log.SetLogStyle();
  ASSERT_TRUE(t.RunToEnd());
  const std::vector<std::string> lines = Lines(t.LogText());
  // decompressed counts decompression lines, sent counts requests since the last answer, and
  // frames counts every framed Send or Recv line.
  int decompressed = 0, sent = 0, frames = 0;
  for (const std::string& line : lines) {
    // A line of the wire as it always stood: raw STX and ETX, and the count
    // in "Recv(206): " is the count of the bytes that follow.
    for (const std::string_view prefix : {"Send(", "Recv("}) {
      // Lines where the prefix is not followed by a " ]" column end are skipped, so only framed
      // wire lines are measured.
      const std::size_t at = line.find(prefix);
      if (at == std::string::npos || line.find(" ]", at) == std::string::npos) continue;
      // The frame starts 11 characters after the prefix: "Recv(" is 5, the count is 3 and "): " is
      // 3. In "Recv(206): \x02A..." the count sits at at+5 and STX at at+11.
      const std::size_t begin = at + 11, end = line.rfind(" ] ");
      // The count in the prefix must equal the number of bytes up to the last " ] ", so nothing
      // was added to or cut from the wire text.
      EXPECT_EQ(std::to_string(end - begin), line.substr(at + 5, 3)) << line;
      EXPECT_EQ(line[begin], '\x02') << line;
      EXPECT_EQ(line[end - 1], '\x03') << line;
      ++frames;
    }
    // Each decompression line must keep this exact column layout, fixed-width field and function
    // name included.
    if (line.find("DeCompress File=") != std::string::npos) {
      ++decompressed;
      EXPECT_NE(line.find("] [ 1          ] [ L5 ] [ dCompress.IdDeCompressStream"), std::string::npos) << line;
    }
    // Counts request frames of 150 bytes. Each answer of 206 bytes checks that exactly one request
    // came before it, then resets the count.
    if (line.find("Send(150): \x02R") != std::string::npos) ++sent;
    if (line.find("Recv(206): \x02" "A") != std::string::npos) {
      EXPECT_EQ(sent, 1) << "each answer after its request: " << line;
      sent = 0;
    }
  }
  // Three matches the three items in WithUpdates that carry data: the two update files and the
  // script's a.txt. The INI item and the deletion carry none.
  EXPECT_EQ(decompressed, 3);
  EXPECT_GE(frames, 12);
  EXPECT_EQ(t.LogText().find("hsResolving"), std::string::npos) << "a numeric address is not resolved";
  ASSERT_GE(lines.size(), 3u);
  // The log's last three lines must be the disconnect sequence in this order, with nothing logged
  // after the clear.
  const auto end = lines.end();
  EXPECT_NE(end[-3].find("Socket Disconnecting..."), std::string::npos) << end[-3];
  EXPECT_NE(end[-2].find("Socket Disconnected!!"), std::string::npos) << end[-2];
  EXPECT_NE(end[-1].find("Socket Clear!!"), std::string::npos) << end[-1];
}

// Receive steps run by the caller instead of the receive thread, as the
// fuzz target and the throughput benchmark run them: once connected, a step
// reads the answer and its whole block.
TEST(UpdateRunTest, ReceiveStepRunByTheCallerReadsTheBlock) {
  int port = 0;
  // port is filled in by the call with the loopback port the listener took.
  const int listener = platform::testing::OpenLoopbackListener(1, port);
  // The server thread accepts one client, sends an A103 with one 17-byte file, then keeps reading
  // until the client side closes.
  std::thread server([listener] {
    const int peer = ::accept(listener, nullptr, nullptr);
    const std::string bytes = Answer("A103", "SW131", {{"UPDATE_COUNT", "0001"}, {"UPDATE_SIZE", "17"}}) +
                              testing::UpdateFile("C:\\Morvalen\\vardo2.exe", "new program bytes");
    ::send(peer, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    // Reading until recv returns 0 or fails keeps the connection open while the client's receive
    // step reads the block.
    char c;
    while (::recv(peer, &c, 1, 0) > 0) {
    }
    ::close(peer);
  });
  TestRun t(common::ProgramVariant::kTollex, port);
  // Program code 6 makes the results land in slot 6, which the last check reads.
  t.run->config.CurProgramCode = 6;
  ConnectionOptions options;
  // Without the receive thread nothing reads the socket on its own; ReceiveStep below does the
  // reading on this thread.
  options.receive_thread = false;
  {
    UpdateClient update(*t.run, t.ports(), options);
    update.UseServer(t.server);
    // IdTCPClientConnect returns 1 on success. The listener's port reaches the client through
    // t.server, handed over by UseServer.
    EXPECT_EQ(update.dmClientSocket().IdTCPClientConnect(), 1);
    // No request was written in this test, so the expected answer type is set by hand before the
    // step reads the A103.
    t.run->UpdateProcessStatus.SEND_CODE = "R103";
    update.dmClientSocket().ReceiveStep();
  }
  // The join comes after the client's scope ends, because the server thread reads until the client
  // side closes.
  server.join();
  ::close(listener);
  // A single ReceiveStep was enough: the file reached the apply port, and the size was recorded
  // from the announced UPDATE_SIZE of 17.
  ASSERT_EQ(t.apply.files.size(), 1u);
  EXPECT_EQ(t.apply.files[0].content, "new program bytes");
  EXPECT_EQ(t.run->UpdateResultStatus[6].UpdateFileSize, 17);
}

// The address, port and time-out of the settings file are where the
// connection goes: read once and handed to it, nothing else in between.
TEST(UpdateRunTest, ServerSettingsOfTheSettingsFileAreWhereTheConnectionGoes) {
  int port = 0;
  const int listener = platform::testing::OpenLoopbackListener(1, port);
  // The connection's port comes from the settings file written below, not from this argument.
  TestRun t(common::ProgramVariant::kTollex, 1);
  t.drive.files.CreateDirectories("C:\\Morvalen\\Update");
  // SI, SP and ST are stored encoded, as the settings file keeps them. LoadServerSettings must
  // decode all three.
  t.drive.files.WriteFile(t.run->config.ConfigFilePath,
                          "[UpdateInfo]\r\nSI=" + testing::Encoded("127.0.0.1") + "\r\nSP=" +
                              testing::Encoded(std::to_string(port)) + "\r\nST=" + testing::Encoded("700") + "\r\n");
  ConnectionOptions options;
  options.receive_thread = false;
  {
    UpdateClient update(*t.run, t.ports(), options);
    const common::ServerSettings loaded = update.LoadServerSettings();
    EXPECT_EQ(loaded.Addr, "127.0.0.1");
    EXPECT_EQ(loaded.Port, port);
    EXPECT_EQ(loaded.ConnectTimeOut, 700);
    // Connecting succeeds though nothing calls accept, because the system completes the connection
    // for a listening socket.
    EXPECT_EQ(update.dmClientSocket().IdTCPClientConnect(), 1);
  }
  ::close(listener);
}

// Real sockets that note the wait each Connect was given and, when told,
// let no byte leave: the connection is up, every write fails.
class TestSockets final : public platform::SocketFactory {
 public:
  // Each socket wraps a real posix socket, so connections are real while Connect and Send can be
  // observed or refused.
  std::unique_ptr<platform::TcpSocket> CreateSocket() override {
    return std::make_unique<Socket>(real_.CreateSocket(), *this);
  }
  // When true, every Send reports kFailed without touching the real socket; the connection itself
  // stays up.
  bool sends_fail = false;
  // One entry per Connect call, holding the time-out it was given.
  std::vector<std::chrono::milliseconds> connect_waits;

 private:
  class Socket final : public platform::TcpSocket {
   public:
    Socket(std::unique_ptr<platform::TcpSocket> real, TestSockets& owner) : real_(std::move(real)), owner_(owner) {}
    bool Connect(std::string_view host, int port, std::chrono::milliseconds timeout) override {
      // Records the time-out before connecting, so a failed connect is noted as well.
      owner_.connect_waits.push_back(timeout);
      return real_->Connect(host, port, timeout);
    }
    platform::SendStatus Send(std::string_view bytes, std::chrono::milliseconds limit) override {
      return owner_.sends_fail ? platform::SendStatus::kFailed : real_->Send(bytes, limit);
    }
    platform::SocketReceive Receive(std::size_t max, std::chrono::milliseconds timeout) override {
      return real_->Receive(max, timeout);
    }
    void Close() override { real_->Close(); }
    void Shutdown() override { real_->Shutdown(); }

   private:
    std::unique_ptr<platform::TcpSocket> real_;
    TestSockets& owner_;
  };
  platform::PosixSocketFactory real_;
};

// A request that could not be written was not sent: no "Send(150)" line and
// no result of it; the run ends as a lost connection.
TEST(UpdateRunTest, RequestThatCannotBeWrittenIsNotLoggedAsSent) {
  ScriptedServer server(testing::NothingToUpdate);
  TestRun t(common::ProgramVariant::kTollex, server.port());
  TestSockets sockets;
  sockets.sends_fail = true;
  t.other_sockets = &sockets;
  // "1" marks a run at logon, as in the later test that sets "" for a run by hand; the window then
  // closes by itself.
  t.run->config.ExecParam2 = "1";
  // A nine-digit update code makes R301 the first request, so the failed write is the run's first.
  t.run->config.UpdateDefaultInfo.UPDATE_CODE = "123456789";  // R301 at once, carrying CW314
  ASSERT_TRUE(t.RunToEnd());
  EXPECT_EQ(t.presenter.closed, 1);
  EXPECT_FALSE(t.presenter.HasLog("Send(150)"));
  EXPECT_FALSE(t.presenter.HasLog("Result Code = CW314"));
  // The refused write is reported as error 10054 on the receive side's log, though the real socket
  // never failed.
  EXPECT_TRUE(t.presenter.HasLog("Socket Error # 10054 Connection reset by peer."));
  EXPECT_TRUE(t.presenter.HasLog("Connection Lost - EIdSocketError"));
  // UpdateError in slot 0 would be set only once the R301 carrying CW314 went out; the refused
  // write leaves it unset.
  EXPECT_FALSE(t.run->UpdateResultStatus[0].UpdateError) << "no end-of-communication error was sent";
  // With every write refused, the server never received a single line.
  EXPECT_TRUE(server.Lines().empty());
}

// Installed file missing, its backup and the new file beside it, and the
// journal that names them: a power cut between the two renames. The next
// run puts the backup back under the name the journal gives before its
// first request, though the server has nothing new.
TEST(UpdateRunTest, CutReplacementIsRepairedAtTheStartOfTheNextRun) {
  ScriptedServer server(testing::NothingToUpdate);
  TestRun t(common::ProgramVariant::kTollex, server.port());
  t.drive.files.CreateDirectories("C:\\Morvalen");
  t.drive.files.WriteFile("C:\\Morvalen\\vardo2_BackUpFile.config", "old settings");
  t.drive.files.WriteFile("C:\\Morvalen\\vardo2_NewFile.config", "new settings");
  // The journal is written before the run starts, as a power cut would have left it.
  ReplaceJournal journal(t.drive.files, JournalPath(false));
  // The entry names the installed path, the backup and the new file, in that order, with a flag
  // set to true.
  ASSERT_TRUE(journal.Write({false,
                             {{"C:\\Morvalen\\vardo2.exe.config", "C:\\Morvalen\\vardo2_BackUpFile.config",
                               "C:\\Morvalen\\vardo2_NewFile.config", true}}}));
  ASSERT_TRUE(t.RunToEnd());
  // The backup's contents now stand under the installed name from the journal.
  EXPECT_EQ(t.drive.files.ReadFile("C:\\Morvalen\\vardo2.exe.config").value_or("<missing>"), "old settings");
  EXPECT_FALSE(t.drive.files.FileExists("C:\\Morvalen\\vardo2_BackUpFile.config"));
  EXPECT_FALSE(t.drive.files.FileExists("C:\\Morvalen\\vardo2_NewFile.config"));
  // No file appears under a name built from the backup's own stem; only the journal's installed
  // name is used.
  EXPECT_FALSE(t.drive.files.FileExists("C:\\Morvalen\\vardo2.config"));
  // Once the entry is repaired the journal is deleted, so the next run does not repair again.
  EXPECT_FALSE(t.drive.files.FileExists(JournalPath(false)));
  const std::string log = t.LogText();
  const std::size_t repaired = log.find(
      "Replace Repair - Restore Backup, C:\\Morvalen\\vardo2_BackUpFile.config -> C:\\Morvalen\\vardo2.exe.config");
  EXPECT_NE(repaired, std::string::npos) << log;
  // The repair line is logged before "Socket Connected!!", so it happens before any request is
  // sent.
  EXPECT_LT(repaired, log.find("Socket Connected!!")) << "before the first request";
}

TEST(UpdateRunTest, TwoProgramsRunTheProgramStepsTwiceAndTheChecksOnce) {
  ScriptedServer server(testing::NothingToUpdate);
  TestRun t(common::ProgramVariant::kTollex, server.port());
  t.SetPrograms({"6", "7"});
  ASSERT_TRUE(t.RunToEnd());
  // The program steps, R102 through R204, run once per program. R301 is sent once, after the last
  // program.
  EXPECT_EQ(server.Types(), (Types{"R102", "F104", "R104", "R202", "R204", "R102", "F104", "R104", "R202", "R204",
                                   "R301"}));
  // Index 5 is the second program's R102. The program code is right-aligned in five characters at
  // offset 25.
  EXPECT_EQ(server.Lines()[5].substr(25, 5), "    7");
  // Step [04] comes once for the whole run, not once per program.
  EXPECT_EQ(std::count_if(t.presenter.steps.begin(), t.presenter.steps.end(),
                          [](const std::string& s) { return s.find("[04]") != std::string::npos; }),
            1);
}

TEST(UpdateRunTest, MissingDeviceCodeIsAskedForAndStored) {
  ScriptedServer server(testing::NothingToUpdate);
  TestRun t(common::ProgramVariant::kTollex, server.port());
  // With no device code the run first asks for one with R101.
  t.run->config.UpdateDefaultInfo.DEVICE_CODE.clear();
  ASSERT_TRUE(t.RunToEnd());
  ASSERT_GE(server.Types().size(), 2u);
  EXPECT_EQ(server.Types()[0], "R101");
  EXPECT_EQ(server.Types()[1], "R102");
  // The code received from the R101 answer is used at offset 15 of the next request and saved as
  // DeviceCode in the settings file.
  EXPECT_EQ(server.Lines()[1].substr(15, 10), "0000000042");
  EXPECT_NE(t.drive.files.ReadFile(t.run->config.ConfigFilePath).value_or("").find("DeviceCode=0000000042"),
            std::string::npos);
}

TEST(UpdateRunTest, WrongUpdateCodeEndsTheRunAtOnceWithItsCode) {
  ScriptedServer server(testing::NothingToUpdate);
  TestRun t(common::ProgramVariant::kTollex, server.port());
  // A nine-digit update code is rejected before any program step, so R301 is the run's only
  // request.
  t.run->config.UpdateDefaultInfo.UPDATE_CODE = "123456789";
  ASSERT_TRUE(t.RunToEnd());
  EXPECT_EQ(server.Types(), (Types{"R301"}));
  // The error code is carried at offset 50 of R301 and is also kept in slot 0.
  EXPECT_EQ(server.Lines()[0].substr(50, 5), "CW314");
  EXPECT_EQ(t.run->UpdateResultStatus[0].UpdateErrorCode, "CW314");
}

// Failures the server causes: each ends the run through R301 with its code.
TEST(UpdateRunTest, RejectedAnswersEndTheRunWithTheirErrorCode) {
  const struct {
    const char* name;
    std::string answer;  // to R102
    const char* code;
    const char* step;
  } cases[] = {
      {"type mismatch", Answer("A104", "SW141"), "CW31A", "  [99] 업데이트 진행 불가  \"전문타입 불일치\""},
      {"database error", Answer("A102", "SW12F"), "CW31F", "  [99] 업데이트 진행 불가  \"데이터베이스 서버 에러\""},
  };
  for (const auto& c : cases) {
    // Each case runs once as Tollex and once as Tollink, since both share one code path.
    for (auto variant : {common::ProgramVariant::kTollex, common::ProgramVariant::kTollink}) {
      // Only R102 gets the case's answer, so the run must end right after it with R301.
      ScriptedServer server([&](const std::string& request) -> ScriptedServer::Reply {
        if (request.substr(1, 4) == "R102") return {c.answer};
        return testing::NothingToUpdate(request);
      });
      TestRun t(variant, server.port());
      ASSERT_TRUE(t.RunToEnd()) << c.name;
      EXPECT_EQ(server.Types(), (Types{"R102", "R301"})) << c.name;
      EXPECT_EQ(server.Lines().back().substr(50, 5), c.code) << c.name;
      EXPECT_TRUE(Contains(t.presenter.steps, c.step)) << c.name;
      // Tollink results are in slot 0 and Tollex results in slot 6. The error marks the slot with
      // UpdateError set and UpdateOn false.
      const int slot = variant == common::ProgramVariant::kTollink ? 0 : 6;
      EXPECT_TRUE(t.run->UpdateResultStatus[slot].UpdateError) << c.name;
      EXPECT_EQ(t.run->UpdateResultStatus[slot].UpdateOn, false) << c.name;
    }
  }
}

TEST(UpdateRunTest, UnreachableServerMakesSixAttemptsAndShowsTheRefusal) {
  platform::testing::UnreachablePort unreachable;
  TestRun t(common::ProgramVariant::kTollex, unreachable.port());
  t.run->config.MessageOutput = true;
  ASSERT_TRUE(t.RunToEnd());
  // Attempts are numbered 0 through 5, which makes six attempts.
  for (int attempt = 0; attempt <= 5; ++attempt)
    EXPECT_TRUE(t.presenter.HasLog("Socket Connecting...(" + std::to_string(attempt) + ")")) << attempt;
  // No seventh attempt is logged.
  EXPECT_FALSE(t.presenter.HasLog("Socket Connecting...(6)"));
  // The last step shows 5 / 5 although six attempts were made: attempt 0 plus five retries.
  EXPECT_EQ(t.presenter.steps.back(), U("  [01] 업데이트 서버 연결 실패  5 / 5"));
  ASSERT_EQ(t.presenter.errors.size(), 1u);
  // The error box lists the exception class padded to a column, then the socket error on its own
  // line.
  EXPECT_NE(t.presenter.errors[0].find("- EIdSocketError          \r\n- Socket Error # 10061 Connection refused."),
            std::string::npos)
      << t.presenter.errors[0];
  EXPECT_NE(t.presenter.errors[0].find(U("시스템 관리자에게 문의하십시오. (5)")), std::string::npos);
  EXPECT_TRUE(t.run->ClientInfo.ConnectFail);
}

// Common execution without messages: no box, the window is brought up and
// stays open with the failure until the user closes it.
TEST(UpdateRunTest, UnreachableServerWithoutMessagesKeepsTheWindowOpen) {
  platform::testing::UnreachablePort unreachable;
  TestRun t(common::ProgramVariant::kTollex, unreachable.port());
  // A short connect time-out keeps each attempt brief.
  t.server.ConnectTimeOut = 20;
  t.run->config.MessageOutput = false;
  t.presenter.minimised = true;
  // Showing the window quits the loop, so the run never ends by itself and RunToEnd returns false.
  t.presenter.on_shown = [&] { t.loop.Quit(); };
  EXPECT_FALSE(t.RunToEnd());
  EXPECT_EQ(t.presenter.shown_normal, 1);
  EXPECT_TRUE(t.presenter.errors.empty());
  EXPECT_EQ(t.presenter.closed, 0);
  const std::string log = t.LogText();
  EXPECT_NE(log.find("UpdateServer Connect Fail - Common Execute"), std::string::npos);
  EXPECT_EQ(log.find("Program Close - Forced Termination"), std::string::npos);
}

TEST(UpdateRunTest, FullServerEndsTheRunWithTheAdviceToTryLater) {
  // Every request gets "ServerFull" and the server then closes the connection, as the true flag
  // does in the other scripts.
  ScriptedServer server([](const std::string&) -> ScriptedServer::Reply { return {"\x02ServerFull\x03\r\n", true}; });
  TestRun t(common::ProgramVariant::kTollex, server.port());
  t.run->config.MessageOutput = true;
  ASSERT_TRUE(t.RunToEnd());
  ASSERT_EQ(t.presenter.errors.size(), 1u);
  EXPECT_NE(t.presenter.errors[0].find(U("잠시 후 다시 시도해 주세요. (5)")), std::string::npos);
  EXPECT_NE(t.presenter.errors[0].find("Maximum Connection Limit Exceeded"), std::string::npos);
}

ScriptedServer::Reply UpdateOffered(const std::string& request) {
  // Offers update 5 with no other fields. The file block comes only if the script answers R103.
  if (request.substr(1, 4) == "R102") return {Answer("A102", "SW121", {{"UPDATE_ID", "5"}})};
  return testing::NothingToUpdate(request);
}

// count and size are passed through as strings and not checked against items, so a test can
// announce more or less than it sends.
std::string FileBlock(std::string_view count, std::string_view size, const std::string& items) {
  return Answer("A103", "SW131", {{"UPDATE_COUNT", std::string(count)}, {"UPDATE_SIZE", std::string(size)}}) + items;
}

// However the server leaves a run in the middle, the run ends as a failed
// connection does: at logon it closes by itself, and the log says why.
TEST(UpdateRunTest, RunsThatBreakOffEndByThemselvesAndSayWhy) {
  // The file is 100000 bytes; the first case sends only half of its encoded item and then closes.
  const std::string big_file = testing::UpdateFile("C:\\Morvalen\\vardo2.exe", std::string(100000, 'q'));
  // A size line of 400 digits after a stray byte: the line says so on one readable line.
  const std::string long_size = "\xff" + std::string(400, '9');
  // The shown text is at most kEchoedTextLimit characters: the five of "<xFF>" for the stray byte
  // plus that limit minus 5 digits. The full length, 1 + 400 = 401 bytes, follows in brackets.
  const std::string long_size_said = "Broken Block - '<xFF>" + std::string(common::kEchoedTextLimit - 5, '9') +
                                     "...(401 bytes)' Is Not A Valid Size";
  const struct {
    const char* name;
    ScriptedServer::Script script;
    const char* said;  // the log line naming the reason
    const char* step;  // its step text
    Types requests;    // what the server received: nothing after the break
    // True only where every announced item arrived intact, as in the case with one extra file
    // after the count.
    bool block_read = false;  // the announced items were read in full
  } cases[] = {
      {"cut in the middle of a file",
       [&](const std::string& r) -> ScriptedServer::Reply {
         // Half of the item and then a close, so the connection is lost in the middle of a data
         // block.
         if (r.substr(1, 4) == "R103") return {FileBlock("1", "100000", big_file.substr(0, big_file.size() / 2)), true};
         return UpdateOffered(r);
       },
       "Connection Lost - Connection Closed Gracefully. In A Data Block", "서버 연결 끊김", {"R102", "R103"}},
      {"cut between two requests",
       [](const std::string& r) -> ScriptedServer::Reply {
         // A complete answer followed by a close, so the loss happens between R102 and R104.
         if (r.substr(1, 4) == "R102") return {Answer("A102", "SW129", {{"UPDATE_ID", "0"}}), true};
         return testing::NothingToUpdate(r);
       },
       "Connection Lost - Connection Closed Gracefully.", "서버 연결 끊김", {"R102"}},
      {"block that stalls",
       [](const std::string& r) -> ScriptedServer::Reply {
         // Ten bytes are announced but only the path line arrives, and the connection stays open,
         // so the block-stall limit ends the wait.
         if (r.substr(1, 4) == "R103") return {FileBlock("1", "10", testing::Encoded("C:\\x") + "\r\n")};
         return UpdateOffered(r);
       },
       "Block Stalled - No Data For 300 ms", "다운로드 중단", {"R102", "R103"}},
      {"request without an answer",
       [](const std::string& r) -> ScriptedServer::Reply {
         // An empty reply sends nothing back, so the answer limit runs out.
         if (r.substr(1, 4) == "R102") return {};
         return testing::NothingToUpdate(r);
       },
       "No Answer - Request R102, Waited 300 ms", "서버 응답 없음", {"R102"}},
      {"answer of no known type",
       [](const std::string& r) -> ScriptedServer::Reply {
         // An answer of an unknown type is not taken as the answer, so this case also ends as "No
         // Answer".
         if (r.substr(1, 4) == "R102") return {Answer("X102", "SW129")};
         return testing::NothingToUpdate(r);
       },
       "No Answer - Request R102, Waited 300 ms", "서버 응답 없음", {"R102"}},
      {"size line that is not a number",
       [](const std::string& r) -> ScriptedServer::Reply {
         // After the path and register lines, the size lines hold "abc" where a number belongs.
         if (r.substr(1, 4) == "R103")
           return {FileBlock("1", "3", testing::Encoded("C:\\x") + "\r\n0\r\n3\r\nabc\r\nabc\r\n")};
         return UpdateOffered(r);
       },
       "Broken Block - 'abc' Is Not A Valid Size", "다운로드 데이터 오류", {"R102", "R103"}},
      {"size line far too long",
       [&](const std::string& r) -> ScriptedServer::Reply {
         if (r.substr(1, 4) == "R103")
           return {FileBlock("1", "3", testing::Encoded("C:\\x") + "\r\n0\r\n" + long_size + "\r\n")};
         return UpdateOffered(r);
       },
       long_size_said.c_str(), "다운로드 데이터 오류", {"R102", "R103"}},
      {"more files than the count says",
       [](const std::string& r) -> ScriptedServer::Reply {
         // The count says 1 but two items follow. The first item is read in full, so
         // UpdateComplete is true, and the second is reported as extra bytes.
         if (r.substr(1, 4) == "R103")
           return {FileBlock("1", "1", testing::UpdateFile("C:\\Morvalen\\a.txt", "a") +
                                            testing::UpdateFile("C:\\Morvalen\\b.txt", "b"))};
         return UpdateOffered(r);
       },
       "Bytes After The Announced Items Of A103", "다운로드 데이터 오류", {"R102", "R103"}, true},
  };
  ConnectionOptions short_waits;
  // 300 ms limits keep each case short and appear verbatim in the expected log lines.
  short_waits.answer_limit = 300ms;
  short_waits.block_stall_limit = 300ms;
  for (const auto& c : cases) {
    for (auto variant : {common::ProgramVariant::kTollex, common::ProgramVariant::kTollink}) {
      SCOPED_TRACE(std::string(c.name) + (variant == common::ProgramVariant::kTollink ? ", Tollink" : ", Tollex"));
      ScriptedServer server(c.script);
      TestRun t(variant, server.port());
      // At logon, every case must close the window by itself.
      t.run->config.ExecParam2 = "1";
      ASSERT_TRUE(t.RunToEnd(10s, short_waits));
      EXPECT_EQ(t.presenter.closed, 1);
      EXPECT_EQ(t.presenter.finished, 0);
      EXPECT_TRUE(t.presenter.HasLog(c.said)) << ::testing::PrintToString(t.presenter.log_lines);
      EXPECT_TRUE(Contains(t.presenter.steps, U("  [99] 업데이트 진행 불가  \"") + c.step + "\""));
      EXPECT_TRUE(t.presenter.HasLog("Socket Disconnected!!"));
      EXPECT_EQ(server.Types(), c.requests);
      const std::string log = t.LogText();
      EXPECT_NE(log.find("UpdateServer Connect Fail - Start Execute"), std::string::npos);
      EXPECT_NE(log.find("Program Close - Forced Termination"), std::string::npos);
      const int slot = variant == common::ProgramVariant::kTollink ? 0 : 6;
      EXPECT_EQ(t.run->UpdateResultStatus[slot].UpdateComplete, c.block_read);
      // No case may apply vardo2.exe, because the one case that sends it cuts it off halfway.
      for (const auto& applied : t.apply.files) EXPECT_NE(applied.path, "C:\\Morvalen\\vardo2.exe") << "a cut file";
    }
  }
}

// An upload of more than the system's buffers hold, sent as the upload sends
// its parts: raw pieces after the announcement.
class BulkUploader final : public FileUploader {
 public:
  int IdTCPClientWriteFile(std::string_view GetFileCode, std::string_view, std::string_view,
                           UploadChannel& channel) override {
    // The announcement goes first as one framed line. Raw data without framing follows.
    if (!channel.WriteLine("\x02" "F104" + std::string(GetFileCode) + "\x03")) return 0;
    // Sixty-four pieces of 1 MiB each (64 MiB in all), more than the system's socket buffers hold
    // once the server stops reading.
    const std::string piece(1 << 20, 'z');
    for (int k = 0; k < 64; ++k)
      if (!channel.WriteRaw(piece)) return 0;
    return 1;
  }
};

// The server stops reading in the middle of the upload: the upload gives up
// after the stall limit and the run ends as a lost connection, by itself at
// logon; the update result is never sent.
TEST(UpdateRunTest, UploadThatStallsEndsTheRunAsALostConnection) {
  ScriptedServer server(testing::NothingToUpdate);
  // The server stops reading right after F104, so the raw pieces fill the buffers and stall.
  server.StopReadingAfterUploadAnnouncement();
  TestRun t(common::ProgramVariant::kTollex, server.port());
  BulkUploader uploader;
  t.real_uploader = &uploader;
  t.run->config.ExecParam2 = "1";
  ConnectionOptions short_waits;
  short_waits.block_stall_limit = 300ms;
  ASSERT_TRUE(t.RunToEnd(20s, short_waits));
  EXPECT_EQ(t.presenter.closed, 1);
  EXPECT_TRUE(t.presenter.HasLog("Connection Lost - No Bytes Sent For 300 ms"))
      << ::testing::PrintToString(t.presenter.log_lines);
  EXPECT_TRUE(Contains(t.presenter.steps, U("  [99] 업데이트 진행 불가  \"서버 연결 끊김\"")));
  EXPECT_NE(t.LogText().find("Program Close - Forced Termination"), std::string::npos);
  // Nothing after F104 reached the server: neither R104 nor R301.
  EXPECT_EQ(server.Types(), (Types{"R102", "F104"}));
}

// A stored connect time-out of 0 (or less) sets no limit of ours: the
// system's own connect time-out applies, and the run goes ahead.
TEST(UpdateRunTest, ConnectTimeOutOfZeroLeavesTheWaitToTheSystem) {
  // Both zero and a negative stored value must give the same result.
  for (const std::int64_t stored : {0, -1}) {
    SCOPED_TRACE(stored);
    ScriptedServer server(testing::NothingToUpdate);
    TestRun t(common::ProgramVariant::kTollex, server.port());
    TestSockets sockets;
    t.other_sockets = &sockets;
    t.server.ConnectTimeOut = stored;
    ASSERT_TRUE(t.RunToEnd());
    EXPECT_EQ(t.presenter.finished, 1);
    // Exactly one connect, and it waits without our own limit.
    EXPECT_EQ(sockets.connect_waits, std::vector<std::chrono::milliseconds>{platform::kWaitForever});
  }
}

// The answers of a server that offers a file for the program and then fails
// the run in the given way.
ScriptedServer::Reply OfferedThen(const std::string& request, std::string_view fails_at, ScriptedServer::Reply how) {
  // The request type named by fails_at gets the case's reply. Other requests get a three-byte file
  // or the usual answers.
  if (request.substr(1, 4) == fails_at) return how;
  if (request.substr(1, 4) == "R103")
    return {FileBlock("1", "3", testing::UpdateFile("C:\\Morvalen\\vardo2.exe", "new"))};
  return UpdateOffered(request);
}

// The run ended the running card terminal before its files came, then
// failed: the terminal is started again before the run ends, whichever way
// it failed.
TEST(UpdateRunTest, RunThatFailsAfterEndingAProgramStartsItAgain) {
  // The file's path and register lines, and nothing of its sizes and data.
  const std::string file_begun = FileBlock("1", "100000", testing::Encoded("C:\\Morvalen\\vardo2.exe") + "\r\n0\r\n");
  const struct {
    const char* name;
    const char* fails_at;
    ScriptedServer::Reply how;
  } cases[] = {
      {"cut in the middle of the file", "R103", {file_begun, true}},
      {"block that stalls", "R103", {file_begun}},
      {"no answer to the update result", "R104", {}},
      {"cut before the script", "R202", {"", true}},
  };
  ConnectionOptions short_waits;
  short_waits.answer_limit = 300ms;
  short_waits.block_stall_limit = 300ms;
  for (const auto& c : cases) {
    // Each failure is run once at logon and once by hand, with message boxes on.
    for (const bool at_logon : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (at_logon ? ", at logon" : ", by hand"));
      ScriptedServer server([&](const std::string& r) { return OfferedThen(r, c.fails_at, c.how); });
      TestRun t(common::ProgramVariant::kTollex, server.port());
      // A running program in the list makes the run ask before ending it.
      t.run->config.ProgramRunningList = {"1"};
      t.run->config.ExecParam2 = at_logon ? "1" : "";
      t.run->config.MessageOutput = true;
      ASSERT_TRUE(t.RunToEnd(10s, short_waits));
      // Program code 6 was ended once, and EndedPrograms holds its index 0 in the running list.
      EXPECT_EQ(t.programs.ended, std::vector<int>{6});
      EXPECT_EQ(t.run->EndedPrograms, std::vector<std::size_t>{0});
      // One restart is requested while the run is still going, whichever way it failed.
      EXPECT_EQ(t.presenter.restarts_at_end, 1) << "asked for before the run ended";
      EXPECT_EQ(t.presenter.finished, 0);
    }
  }
}

// The connection ends while the question before ending the running program
// is open: answering Yes ends nothing, and the run ends as a lost
// connection.
TEST(UpdateRunTest, ConnectionThatEndsWhileAskingLeavesTheProgramRunning) {
  ScriptedServer server(UpdateOffered);
  TestRun t(common::ProgramVariant::kTollex, server.port());
  t.run->config.ProgramRunningList = {"1"};
  t.run->config.ExecParam2 = "1";
  // The question is answered only after the cut has been seen. WaitServingInvokes keeps serving
  // the receive thread's hand-overs until ConnectFail is set.
  t.presenter.on_question = [&] {
    server.Cut();
    // The open box serves the receive thread, which reports the end.
    t.loop.WaitServingInvokes([&] { return t.run->ClientInfo.ConnectFail; });
  };
  ASSERT_TRUE(t.RunToEnd());
  EXPECT_EQ(t.presenter.questions.size(), 1u);
  // Though the question was answered Yes, the connection had already ended, so no program was
  // ended.
  EXPECT_TRUE(t.programs.ended.empty());
  EXPECT_TRUE(t.run->EndedPrograms.empty());
  EXPECT_EQ(t.presenter.closed, 1);
  EXPECT_EQ(server.Types(), (Types{"R102"}));
  EXPECT_TRUE(t.presenter.HasLog("Connection Lost - Connection Closed Gracefully."));
  EXPECT_NE(t.LogText().find("Program Not Closed - Connection Ended While Asking"), std::string::npos);
}

// In common execution the window stays open and the message box says why.
TEST(UpdateRunTest, RunThatBreaksOffInCommonExecutionShowsWhy) {
  ScriptedServer server([](const std::string& r) -> ScriptedServer::Reply {
    // A complete answer followed by a close ends the run between requests, here outside logon.
    if (r.substr(1, 4) == "R102") return {Answer("A102", "SW129", {{"UPDATE_ID", "0"}}), true};
    return testing::NothingToUpdate(r);
  });
  TestRun t(common::ProgramVariant::kTollex, server.port());
  t.run->config.MessageOutput = true;
  ASSERT_TRUE(t.RunToEnd());
  ASSERT_EQ(t.presenter.errors.size(), 1u);
  // The box text gives the reason on padded lines below the connection-error heading.
  EXPECT_NE(t.presenter.errors[0].find(U("[연결 에러]\r\n- Connection Lost          \r\n- Connection Closed Gracefully.")),
            std::string::npos)
      << t.presenter.errors[0];
  // Outside logon the window stays open.
  EXPECT_EQ(t.presenter.closed, 0);
  EXPECT_NE(t.LogText().find("UpdateServer Connect Fail - Common Execute"), std::string::npos);
}

// The unreachable server of the tests: refused, and no server of a test
// running meanwhile can take its port (a port merely found free can be).
TEST(UnreachablePortTest, RefusesAndCannotBeTaken) {
  platform::testing::UnreachablePort unreachable;
  platform::PosixSocketFactory sockets;
  EXPECT_FALSE(sockets.CreateSocket()->Connect("127.0.0.1", unreachable.port(), 1000ms));
  const int other = ::socket(AF_INET, SOCK_STREAM, 0);
  int one = 1;
  ::setsockopt(other, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<std::uint16_t>(unreachable.port()));
  // bind must fail, so no other server can take the port during the test.
  EXPECT_NE(::bind(other, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << "the port was free to take";
  ::close(other);
}

TEST(ServerWaitLimitsTest, TenTimesTheConnectTimeOutAndNeverLessThanThirtySeconds) {
  const struct {
    std::int64_t connect_timeout;
    std::chrono::milliseconds limit;
  } cases[] = {{0, 30s}, {500, 30s}, {3000, 30s}, {3001, 30010ms}, {10000, 100s}, {-5, 30s}};
  for (const auto& c : cases) {
    const ServerWaitLimits limits = ServerWaitLimitsFor(c.connect_timeout);
    EXPECT_EQ(limits.answer, c.limit) << c.connect_timeout;
    EXPECT_EQ(limits.block_stall, c.limit) << c.connect_timeout;
  }
}

TEST(UpdateRunTest, TollinkRunsTheUpdateStepsOnlyAndNeverUploads) {
  ScriptedServer server(testing::NothingToUpdate);
  TestRun t(common::ProgramVariant::kTollink, server.port());
  ASSERT_TRUE(t.RunToEnd());
  // Tollink sends no F104 and no script requests (R202 to R204), only R102, R104 and R301.
  EXPECT_EQ(server.Types(), (Types{"R102", "R104", "R301"}));
  // A 12-character field at offset 55 holding "00020": per the existing note, attempts 00 and
  // limit 20.
  EXPECT_EQ(server.Lines()[0].substr(55, 12), std::string(7, ' ') + "00020") << "attempts 00, limit 20";
  EXPECT_EQ(t.presenter.steps.back(), U("  [13] 업데이트 연결 확인"));
}

TEST(UpdateRunTest, TollinkTakesDeletionItemsAsFilesWithData) {
  ScriptedServer server([](const std::string& request) -> ScriptedServer::Reply {
    if (request.substr(1, 4) == "R102") return {Answer("A102", "SW121", {{"UPDATE_ID", "1"}})};
    if (request.substr(1, 4) == "R103")
      return {Answer("A103", "SW131", {{"UPDATE_COUNT", "1"}, {"UPDATE_SIZE", "2"}}) +
              testing::UpdateFile("C:\\Morvalen\\Update\\Tollex.exe", "MZ")};
    return testing::NothingToUpdate(request);
  });
  TestRun t(common::ProgramVariant::kTollink, server.port());
  ASSERT_TRUE(t.RunToEnd());
  // R103 appears because an update was offered, followed by R104 and R301 as in every Tollink run.
  EXPECT_EQ(server.Types(), (Types{"R102", "R103", "R104", "R301"}));
  ASSERT_EQ(t.apply.files.size(), 1u);
  EXPECT_EQ(t.apply.files[0].content, "MZ");
}

TEST(ConnectFailMessageTest, OneLine) {
  EXPECT_EQ(protocol::OneLineMessage("Socket Error # 10061\r\nConnection refused."),
            "Socket Error # 10061 Connection refused.");
  // The escaped two-character sequences \r\n and \N each become one space, just as a real CRLF
  // does.
  EXPECT_EQ(protocol::OneLineMessage("a\\r\\nb\\Nc"), "a b c");
  // Each pair of spaces becomes one space in a single pass, so four spaces become two.
  EXPECT_EQ(protocol::OneLineMessage("a    b"), "a  b") << "each pair once";
}

TEST(SplitMessageTest, KeepsTheDetailAfterTheFirstDash) {
  const struct {
    const char* text;
    const char* split;
  } cases[] = {{"A - B - C", "B - C"}, {"ABC", "BC"}, {"", ""}, {"A-", ""}};
  for (const auto& c : cases) {
    std::string split;
    // Returns 1 in every case, empty text included.
    EXPECT_EQ(UpdateClient::SplitMessage(c.text, "-", split), 1);
    EXPECT_EQ(split, c.split) << c.text;
  }
}

}  // namespace
}  // namespace morvalen::client
