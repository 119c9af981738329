/*
 * Tests the connection probe against real loopback sockets, and the readers of the two settings
 * files that name its servers. LocalPort owns a socket bound to a free loopback port, listening or
 * not, plus any client sockets FillQueue opens, and closes them all on destruction. Probe is run
 * for a connect that succeeds, one that is refused, a name that does not resolve and a connect
 * that times out, and each ProbeResult is then turned into text by ProbeLines. UpdateServerTarget
 * and ApprovalServerTarget are run on a temporary drive, both for readable settings and for
 * settings that give a problem text instead of a target.
 */
#include "support/connection_probe.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>

#include "platform/posix/posix_tcp_socket.h"
#include "platform/posix/testing/loopback_listener.h"
#include "platform/testing/fake_clock.h"
#include "platform/testing/temp_root.h"

namespace morvalen::support {
namespace {

using namespace std::chrono_literals;

// A loopback socket bound to a free port; listening with `backlog` unless negative.
class LocalPort {
 public:
  // The socket is created and bound in the initializer list, which runs in declaration order, so
  // fd_ exists before port_ is computed. A negative backlog leaves the socket bound but not
  // listening, so connects to it are refused.
  explicit LocalPort(int backlog)
      : fd_(::socket(AF_INET, SOCK_STREAM, 0)), port_(platform::testing::BindToFreeLoopbackPort(fd_)) {
    if (backlog >= 0) ::listen(fd_, backlog);
  }
  // Closes the clients FillQueue left open first, then the bound socket itself.
  ~LocalPort() {
    for (int fd : clients_) ::close(fd);
    ::close(fd_);
  }
  int port() const { return port_; }
  int fd() const { return fd_; }
  // Connections that fill a listener's queue without being accepted, until
  // the next one finds no room (its handshake is then never answered).
  void FillQueue() {
    // At most eight connects are tried. Each socket stays in clients_ so its queue slot stays
    // taken, and the loop stops early at the first connect that does not complete within 200 ms.
    for (int k = 0; k < 8; ++k) {
      // The socket is non-blocking, so connect returns at once and poll decides whether the
      // handshake finished.
      int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
      sockaddr_in address = platform::testing::LoopbackAddress(port_);
      ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
      clients_.push_back(fd);
      // On a non-blocking connect, POLLOUT reports completion; a poll result of 0 after 200 ms
      // means no answer came.
      pollfd p{fd, POLLOUT, 0};
      if (::poll(&p, 1, 200) == 0) return;  // this one hangs: the queue is full
    }
  }

 private:
  int fd_;
  int port_;
  std::vector<int> clients_;
};

// Uses the update server's label and settings path. The default of 3000 ms is what the expected
// first line prints as "time-out 3000 ms"; the last field is left empty.
ProbeTarget Target(std::string host, int port, std::chrono::milliseconds timeout = 3000ms) {
  return {"update server", "C:\\Morvalen\\Update\\UpdateConfig.ini", std::move(host), port, timeout, {}};
}

// The probe only opens and closes a TCP connection, so the accepted side sees end of stream (recv
// returns 0) and never a byte. "localhost" is expected to resolve to 127.0.0.1.
TEST(ConnectionProbe, ConnectsAndSendsNothing) {
  LocalPort server(4);
  platform::PosixSocketFactory sockets;
  ProbeResult result = Probe(sockets, Target("localhost", server.port()));
  EXPECT_TRUE(result.connected);
  EXPECT_EQ(result.address, "127.0.0.1");
  // The accept can come after Probe has returned because the finished connection waits in the
  // listen queue.
  int accepted = ::accept(server.fd(), nullptr, nullptr);
  ASSERT_GE(accepted, 0);
  char byte;
  EXPECT_EQ(::recv(accepted, &byte, 1, 0), 0) << "closed without a byte";
  ::close(accepted);
  std::vector<std::string> lines = ProbeLines(Target("localhost", server.port()), result);
  // On success there are three lines: the target with its settings file and time-out, the resolved
  // address, and "connected in" followed by the time taken.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "update server: localhost:" + std::to_string(server.port()) +
                          " (C:\\Morvalen\\Update\\UpdateConfig.ini), time-out 3000 ms");
  EXPECT_EQ(lines[1], "address: 127.0.0.1");
  EXPECT_TRUE(lines[2].starts_with("connected in ")) << lines[2];
}

// The failures give the texts Tollex keeps for its error box.
TEST(ConnectionProbe, FailuresSayWhyAsTollexWould) {
  LocalPort closed(-1);   // bound, not listening: refuses
  LocalPort queue(0);     // listening, never accepting, queue full: no answer
  queue.FillQueue();
  // Each case pairs a target with the address it should resolve to (empty when resolution fails)
  // and the exact message. Every failure carries the name EIdSocketError.
  struct Case {
    ProbeTarget target;
    std::string address, message;
  } cases[] = {
      {Target("127.0.0.1", closed.port()), "127.0.0.1", "Socket Error # 10061 Connection refused."},
      {Target("morvalen-probe.invalid", 64211), "", "Socket Error # 11001 Host not found."},
      {Target("127.0.0.1", queue.port(), 300ms), "127.0.0.1", "Socket Error # 10060 Connection timed out."},
  };
  platform::PosixSocketFactory sockets;
  // The error is always the last line from ProbeLines. The second line reads "not resolved" when
  // no address was found.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target.host);
    ProbeResult result = Probe(sockets, c.target);
    EXPECT_FALSE(result.connected);
    EXPECT_EQ(result.address, c.address);
    EXPECT_EQ(result.fail_name, "EIdSocketError");
    EXPECT_EQ(result.fail_msg, c.message);
    std::vector<std::string> lines = ProbeLines(c.target, result);
    EXPECT_EQ(lines.back(), "error: EIdSocketError, " + c.message);
    EXPECT_EQ(lines[1], c.address.empty() ? "address: not resolved" : "address: " + c.address);
  }
  // Times a second probe against the full queue. A refusal would return at once, so a took of at
  // least the 300 ms limit shows the probe ran into the time-out.
  ProbeResult waited = Probe(sockets, Target("127.0.0.1", queue.port(), 300ms));
  EXPECT_GE(waited.took, 300ms) << "it waited for the time-out, not a refusal";
}

// Writes the update settings file at the fixed path the update server reader uses, creating its
// folder first.
void Config(platform::FileSystem& files, const std::string& text) {
  files.CreateDirectories("C:\\Morvalen\\Update");
  files.WriteFile("C:\\Morvalen\\Update\\UpdateConfig.ini", text);
}

// Fixture holding a temporary drive, a fake clock, and the problem text the readers fill when they
// give no target.
class ProbeSettingsTest : public ::testing::Test {
 protected:
  platform::testing::TempDrive drive;
  platform::testing::FakeClock clock;
  std::string problem;
};

TEST_F(ProbeSettingsTest, UpdateServerIsReadAsTheProgramsReadItAndNothingIsWritten) {
  // SI, SP and ST in their stored form: "updates.example", "65000", "1500".
  Config(drive.files, "[UpdateInfo]\r\nSI=dXBkYXRlcy5leGFtcGxl\r\nSP=NjUwMDA=\r\nST=MTUwMA==\r\n");
  std::optional<ProbeTarget> target = UpdateServerTarget(drive.files, clock, problem);
  ASSERT_TRUE(target) << problem;
  EXPECT_EQ(target->host, "updates.example");
  EXPECT_EQ(target->port, 65000);
  EXPECT_EQ(target->timeout, 1500ms);
  EXPECT_TRUE(target->note.empty());
  // Reading must leave the drive as it was: no log folder appears and the settings file stays the
  // only entry in its folder.
  EXPECT_FALSE(drive.files.DirectoryExists("C:\\Morvalen\\Update\\Log")) << "no log written";
  EXPECT_EQ(drive.files.ListDirectory("C:\\Morvalen\\Update", "*").size(), 1u) << "no settings written";

  Config(drive.files, "[UpdateInfo]\r\nSI=dXBkYXRlcy5leGFtcGxl\r\nST=MA==\r\n");  // ST "0", SP missing
  target = UpdateServerTarget(drive.files, clock, problem);
  ASSERT_TRUE(target);
  // With SP missing, the port falls back to 64211.
  EXPECT_EQ(target->port, 64211);
  // As in the update programs: no limit of ours, the system's own applies.
  EXPECT_EQ(target->timeout, platform::kWaitForever);
  EXPECT_NE(target->note.find("(0 ms) sets no limit; the system's own connect time-out applies"), std::string::npos)
      << target->note;
  // ProbeLines also works with an empty result; its first line then names the system's time-out
  // instead of a number of ms.
  const std::vector<std::string> lines = ProbeLines(*target, ProbeResult{});
  EXPECT_TRUE(lines[0].ends_with("time-out the system's own")) << lines[0];
}

// A stored time-out of 0 probes with the system's own wait, and a server
// that is there is reached.
TEST(ConnectionProbe, NoLimitOfOursStillConnects) {
  // Backlog 4 lets the connect complete without an accept.
  LocalPort server(4);
  platform::PosixSocketFactory sockets;
  EXPECT_TRUE(Probe(sockets, Target("127.0.0.1", server.port(), platform::kWaitForever)).connected);
}

// Each case arranges a fresh drive and runs the reader its approval flag picks. It then expects no
// target and this exact problem text.
TEST_F(ProbeSettingsTest, SettingsThatNameNoServerAreReported) {
  using Files = platform::FileSystem;
  struct Case {
    std::function<void(Files&)> arrange;
    bool approval;
    std::string problem;
  } cases[] = {
      {[](Files&) {}, false, "C:\\Morvalen\\Update\\UpdateConfig.ini is missing"},
      {[](Files& files) { files.CreateDirectories("C:\\Morvalen\\Update\\UpdateConfig.ini"); }, false,
       "C:\\Morvalen\\Update\\UpdateConfig.ini is a folder, not a settings file"},
      {[](Files& files) { Config(files, "[UpdateInfo]\r\nSP=NjUwMDA=\r\n"); }, false,
       "no server address (SI) in C:\\Morvalen\\Update\\UpdateConfig.ini"},
      {[](Files&) {}, true, "C:\\Morvalen\\Vardo_setting.ini is missing"},
      {[](Files& files) {
         // A port with a non-digit is rejected, and the problem text quotes the stored value.
         files.WriteFile("C:\\Morvalen\\Vardo_setting.ini", "[TessarinInfo]\r\nvardo_Ip=10.0.0.5\r\nvardo_Port=x1\r\n");
       },
       true, "no usable port (vardo_Port \"x1\") in C:\\Morvalen\\Vardo_setting.ini"},
  };
  for (Case& c : cases) {
    // A new TempDrive per case, so files from one case never reach the next; only the base folder
    // exists beforehand.
    platform::testing::TempDrive fresh;
    fresh.files.CreateDirectories("C:\\Morvalen");
    c.arrange(fresh.files);
    std::optional<ProbeTarget> target =
        c.approval ? ApprovalServerTarget(fresh.files, problem) : UpdateServerTarget(fresh.files, clock, problem);
    EXPECT_FALSE(target);
    EXPECT_EQ(problem, c.problem);
  }
}

// Host and port come from the terminal settings' vardo_Ip and vardo_Port. That file holds no
// time-out, and the target still carries 3000 ms.
TEST_F(ProbeSettingsTest, ApprovalServerComesFromTheTerminalsSettings) {
  drive.files.CreateDirectories("C:\\Morvalen");
  drive.files.WriteFile("C:\\Morvalen\\Vardo_setting.ini", "[TessarinInfo]\r\nvardo_Ip=10.0.0.5\r\nvardo_Port=15000\r\n");
  std::optional<ProbeTarget> target = ApprovalServerTarget(drive.files, problem);
  ASSERT_TRUE(target) << problem;
  EXPECT_EQ(target->server, "approval server");
  EXPECT_EQ(target->host, "10.0.0.5");
  EXPECT_EQ(target->port, 15000);
  EXPECT_EQ(target->timeout, 3000ms);
}

}  // namespace
}  // namespace morvalen::support
