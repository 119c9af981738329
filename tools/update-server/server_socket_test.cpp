// The simulator on a real loopback socket, driven by a raw client that sends
// hand-built bytes the way any client might: split, garbled, idle or not at all.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "protocol/stream_compression.h"
#include "quiet_log_port.h"
#include "server_host.h"
#include "test_support.h"

namespace morvalen::tools {
namespace {

using namespace std::chrono_literals;
using testing::RequestTelegram;

// A bare TCP client with its own buffered reader. Every read waits at most 5 s for data, so a test
// never hangs on a silent server.
class RawClient {
 public:
  explicit RawClient(int port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    // The fixture tests assert on connected(), which stops a test before it sends into a socket
    // that never connected.
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  RawClient(const RawClient&) = delete;
  RawClient& operator=(const RawClient&) = delete;
  ~RawClient() { ::close(fd_); }

  bool connected() const { return connected_; }
  void Send(std::string_view bytes) {
    while (!bytes.empty()) {
      // MSG_NOSIGNAL makes a write to a connection the server has closed fail rather than raise
      // SIGPIPE. On failure the rest is dropped, so tests that expect a close still reach their
      // checks.
      ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (n <= 0) return;
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
  }
  // What the system takes at once of the bytes, without waiting for room.
  std::size_t SendWithoutWaiting(std::string_view bytes) {
    // Returns 0 both when the buffers are full and on error, so a sum of these calls measures what
    // a server that stopped reading absorbed.
    const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    return n > 0 ? static_cast<std::size_t>(n) : 0;
  }
  // One line with its LF; empty when the connection ends or 5 s pass.
  std::string ReadLine() {
    std::string line;
    while (line.empty() || line.back() != '\n') {
      char c;
      // A partial line is thrown away when the stream ends or goes silent, so callers see ""
      // rather than half a line.
      if (!ReadByte(c)) return {};
      line += c;
    }
    return line;
  }
  std::string ReadExact(std::size_t n) {
    std::string bytes;
    char c;
    while (bytes.size() < n && ReadByte(c)) bytes += c;
    return bytes;
  }
  // Everything until the server closes (or 5 s of silence).
  std::string ReadToEnd() {
    std::string bytes;
    char c;
    while (ReadByte(c)) bytes += c;
    return bytes;
  }
  // True when the server closed the connection within 5 s.
  bool ClosedByServer() {
    char c;
    // Drains whatever still arrives. Only an end of stream sets closed_, never a timeout, so a
    // server that stays open gives false.
    while (ReadByte(c)) {
    }
    return closed_;
  }

 private:
  // Refills the buffer with one recv of up to 64 KiB once poll reports the socket readable; at_
  // indexes the next unread byte.
  bool ReadByte(char& c) {
    if (at_ == buffer_.size()) {
      pollfd p{fd_, POLLIN, 0};
      // A timeout or poll error returns false without setting closed_, which is how silence is
      // told apart from a close.
      if (::poll(&p, 1, 5000) <= 0) return false;
      char chunk[65536];
      ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
      // 0 is an orderly close and a negative value an error such as a reset; both count as closed
      // by the server.
      if (n <= 0) {
        closed_ = true;
        return false;
      }
      buffer_.assign(chunk, static_cast<std::size_t>(n));
      at_ = 0;
    }
    c = buffer_[at_++];
    return true;
  }
  std::string buffer_;
  std::size_t at_ = 0;
  int fd_ = -1;
  bool connected_ = false;
  bool closed_ = false;
};

class UpdateServerSocketTest : public ::testing::Test {
 protected:
  void Start(const std::string& scenario_text = "", ServerOptions options = {}) {
    std::string error;
    std::optional<Scenario> scenario = ParseScenario(scenario_text, ".", error);
    ASSERT_TRUE(scenario) << error;
    // The port is always forced to 0, so each test listens on a free port and reads the chosen one
    // through port().
    options.port = 0;
    host_ = std::make_unique<UpdateServerHost>(std::move(*scenario), options, record_);
    ASSERT_TRUE(host_->Listen());
    // Run blocks until Stop, so it runs on its own thread while the test body plays the client.
    runner_ = std::thread([this] { host_->Run(); });
  }
  void TearDown() override { Stop(); }
  // Stop is called by Recorded and again by TearDown; the joinable check makes the second call
  // harmless.
  void Stop() {
    if (host_) host_->Stop();
    if (runner_.joinable()) runner_.join();
  }
  std::string Recorded() {
    // Stopping first means Run has returned after every connection ended, so closes recorded at
    // shutdown, such as an unterminated tail, are in the text.
    Stop();
    return record_text_.str();
  }
  int port() const { return host_->port(); }

  // The declaration order matters: record_ is built with a pointer to record_text_, and host_,
  // which keeps a reference to record_, is destroyed before it.
  std::ostringstream record_text_;
  Record record_{&record_text_};
  std::unique_ptr<UpdateServerHost> host_;
  std::thread runner_;
};

TEST_F(UpdateServerSocketTest, AnswersARequestWrittenInPieces) {
  Start();
  RawClient client(port());
  ASSERT_TRUE(client.connected());
  std::string request = RequestTelegram("R102") + "\r\n";
  // The pieces are 1, 59, 89, 1 and 2 bytes long. The 20 ms pauses make the server see them in
  // separate reads, so it must join them into one line.
  const std::size_t cuts[] = {0, 1, 60, 149, 150, request.size()};  // STX alone, CR apart from LF
  for (std::size_t i = 0; i + 1 < std::size(cuts); ++i) {
    client.Send(request.substr(cuts[i], cuts[i + 1] - cuts[i]));
    std::this_thread::sleep_for(20ms);
  }
  std::string line = client.ReadLine();
  // 208 bytes is the whole answer line including its line end.
  ASSERT_EQ(line.size(), 208u);
  EXPECT_EQ(line.substr(0, 5),
            "\x02"
            "A102");
  EXPECT_EQ(line.substr(50, 5), "SW129");
}

TEST_F(UpdateServerSocketTest, GarbageIsRecordedEscapedAndNotAnswered) {
  Start();
  RawClient client(port());
  // A 10-byte line that is no request, with a backslash, a control byte and a high byte, ending in
  // CR LF.
  client.Send(std::string("he\\llo\x01\xff\r\n", 10) + RequestTelegram("R301") + "\r\n");
  // The garbage gets no answer and does not end the connection: the next line read back answers
  // the R301.
  EXPECT_EQ(client.ReadLine().substr(1, 4), "A301");
  client.Send("tail without end");
  // The tail has no LF, so it is recorded only when Stop ends the connection. Record lines start
  // with the connection number, which is 1 for the host's first connection.
  std::this_thread::sleep_for(100ms);  // the server waits for the rest until it stops
  std::string record = Recorded();
  // In the record the backslash is doubled, and the control byte, the high byte and the CR are
  // written as escapes.
  EXPECT_NE(record.find("1 line he\\\\llo\\x01\\xFF\\r\n1 ignored\n"), std::string::npos) << record;
  EXPECT_NE(record.find("1 answer A301 SW311\n"), std::string::npos) << record;
  EXPECT_NE(record.find("1 unterminated tail without end\n"), std::string::npos) << record;
}

TEST_F(UpdateServerSocketTest, AnIdleClientDoesNotHoldUpAnother) {
  Start();
  RawClient idle(port());
  // This connection holds a half request and a second one holds nothing at all, yet the third is
  // still answered.
  idle.Send("\x02R10");  // begins a request and never finishes it
  RawClient silent(port());
  RawClient proper(port());
  proper.Send(RequestTelegram("R101", "") + "\r\n");
  std::string line = proper.ReadLine();
  EXPECT_EQ(line.substr(1, 4), "A101");
  // Offset 15, 10 wide, is the DEVICE_CODE field, which an R101 answer fills from the scenario.
  EXPECT_EQ(line.substr(15, 10), "0000000001");
}

TEST_F(UpdateServerSocketTest, OccurrencesAreCountedPerConnection) {
  // "#1" limits the fault to the first R101. The count restarts on each connection, so both
  // connections see the blank field first and the real code second.
  Start("[Faults]\nR101#1 = field DEVICE_CODE=\n");
  for (int connection = 0; connection < 2; ++connection) {
    RawClient client(port());
    client.Send(RequestTelegram("R101", "") + "\r\n");
    // The empty value set by the fault fills the 10-wide field with blanks.
    EXPECT_EQ(client.ReadLine().substr(15, 10), "          ");  // no device code the first time
    client.Send(RequestTelegram("R101", "") + "\r\n");
    EXPECT_EQ(client.ReadLine().substr(15, 10), "0000000001");
  }
}

TEST_F(UpdateServerSocketTest, AnOverlongLineEndsTheConnection) {
  Start();
  RawClient client(port());
  // 4106 bytes with no LF; the server must close once more than kMaxLineBytes arrive.
  client.Send(std::string(kMaxLineBytes + 10, ' '));
  EXPECT_TRUE(client.ClosedByServer());
  std::string record = Recorded();
  EXPECT_NE(record.find("close line longer than 4096 bytes"), std::string::npos) << record;
  // A bound under 1000 bytes shows the overlong line is not copied into the record whole.
  EXPECT_LT(record.size(), 1000u);  // what was kept is bounded
}

TEST_F(UpdateServerSocketTest, AnOverlongLineArrivingWholeEndsTheConnectionToo) {
  Start();
  RawClient client(port());
  // A valid request arrives in the same read right after the overlong run, and it must not be
  // answered either.
  client.Send(std::string(kMaxLineBytes + 10, ' ') + RequestTelegram("R101", "") + "\r\n");
  EXPECT_EQ(client.ReadToEnd(), "");
  // ReadToEnd already stopped at the close, so this only sees closed_ set.
  EXPECT_TRUE(client.ClosedByServer());
}

TEST_F(UpdateServerSocketTest, TheDeadlineEndsAnIdleConnection) {
  ServerOptions options;
  options.deadline_ms = 300;
  Start("", options);
  RawClient client(port());
  // The client sends nothing; the 300 ms deadline closes it well within the 5 s this call waits.
  EXPECT_TRUE(client.ClosedByServer());
  EXPECT_NE(Recorded().find("1 close deadline"), std::string::npos);
}

TEST_F(UpdateServerSocketTest, BeyondTheConnectionLimitTheServerIsFull) {
  ServerOptions options;
  options.max_connections = 1;
  Start("", options);
  RawClient first(port());
  first.Send(RequestTelegram("R101", "") + "\r\n");
  // Waiting for this answer makes sure the first connection holds the only slot before the second
  // one connects. first stays open until the test ends.
  ASSERT_EQ(first.ReadLine().substr(1, 4), "A101");  // the first is being served now
  RawClient second(port());
  // The second connection receives only the ServerFull line, and then the close that ends
  // ReadToEnd.
  EXPECT_EQ(second.ReadToEnd(), "\x02ServerFull\x03\r\n");
}

TEST_F(UpdateServerSocketTest, DownloadBlockCanBeReadAsAnnounced) {
  Start("[Program 6]\nfile1 = C:\\a | 0 | random:300000\nfile2 = C:\\b | 1 | text:hello\n");
  RawClient client(port());
  client.Send(RequestTelegram("R103") + "\r\n");
  std::string line = client.ReadLine();
  ASSERT_EQ(line.substr(1, 4), "A103");
  // In the answer line, UPDATE_COUNT is 4 wide at offset 71 and UPDATE_SIZE is 20 wide at offset
  // 75.
  int files = std::stoi(line.substr(71, 4));
  ASSERT_EQ(files, 2);
  std::uint64_t total = 0;
  // Each file is four lines (path, register, size, compressed size) followed by exactly that many
  // gzip bytes with no line end, so the next file starts right after them.
  for (int k = 0; k < files; ++k) {
    client.ReadLine();  // path
    client.ReadLine();  // register
    std::uint64_t size = std::stoull(client.ReadLine());
    std::size_t compressed = std::stoul(client.ReadLine());
    // The 300000-byte file's compressed data spans several 64 KiB reads of the client buffer.
    std::optional<std::string> data = testing::Gunzip(client.ReadExact(compressed));
    ASSERT_TRUE(data);
    EXPECT_EQ(data->size(), size);
    total += data->size();
  }
  // The decompressed sizes must add up to the announced UPDATE_SIZE.
  EXPECT_EQ(total, std::stoull(line.substr(75, 20)));
}

TEST_F(UpdateServerSocketTest, DeliveryFaults) {
  Start(
      "[Program 6]\nfile1 = C:\\a | 0 | random:5000\n"
      "[Faults]\nR103 = cut 300\nR102 = server-full\nR202 = chunk 50\nR204 = close\nR301 = silent\n");
  {
    RawClient client(port());
    client.Send(RequestTelegram("R103") + "\r\n");
    // 300 bytes is past the 208-byte answer line, inside the data block; exactly that many arrive
    // before the close.
    EXPECT_EQ(client.ReadToEnd().size(), 300u);
    EXPECT_TRUE(client.ClosedByServer());
  }
  {
    RawClient client(port());
    client.Send(RequestTelegram("R102") + "\r\n");
    // The server-full fault replaces the R102 answer with the ServerFull line.
    EXPECT_EQ(client.ReadToEnd(), "\x02ServerFull\x03\r\n");
  }
  {
    RawClient client(port());
    client.Send(RequestTelegram("R202") + "\r\n");
    // chunk 50 only splits how the answer is sent; the line still arrives whole.
    EXPECT_EQ(client.ReadLine().substr(1, 4), "A202");
    client.Send(RequestTelegram("R204") + "\r\n");
    // The close fault sends no byte of the R204 answer before closing.
    EXPECT_EQ(client.ReadToEnd(), "");
    EXPECT_TRUE(client.ClosedByServer());
  }
  {
    RawClient client(port());
    client.Send(RequestTelegram("R301") + "\r\n");
    // If any byte had been sent for the silent R301, the first line read would be its answer
    // rather than A101.
    client.Send(RequestTelegram("R101", "") + "\r\n");  // still served after the silence
    EXPECT_EQ(client.ReadLine().substr(1, 4), "A101");
  }
  std::string record = Recorded();
  EXPECT_NE(record.find("close cut after 300 bytes"), std::string::npos) << record;
  EXPECT_NE(record.find("answer none (silent)"), std::string::npos) << record;
}

TEST_F(UpdateServerSocketTest, ABlockCanEndInTheMiddleOfAFile) {
  Start(
      "[Program 6]\nfile1 = C:\\a | 0 | random:5000\n"
      "[Program 7]\nfile1 = C:\\a | 0 | random:5000\n"
      "[Faults]\nR103.6 = cut-block 40\nR103.7 = cut-block 40, stall\n");
  // These lines are 19 bytes, and cut-block 40 counts only block bytes, so the cut lands after
  // them, inside the same file's remaining line or gzip data.
  const std::string head = "QzpcYQ==\r\n0\r\n5000\r\n";  // path, register and size lines
  {
    RawClient client(port());
    client.Send(RequestTelegram("R103", "6") + "\r\n");
    std::string all = client.ReadToEnd();
    // 208 + 40: the whole answer line and 40 bytes of its block.
    EXPECT_EQ(all.size(), 208u + 40u);
    EXPECT_EQ(all.substr(208, head.size()), head);
  }
  {
    RawClient client(port());
    client.Send(RequestTelegram("R103", "7") + "\r\n");
    // With stall the same 248 bytes arrive but the connection stays open, so ReadExact is used
    // rather than ReadToEnd.
    EXPECT_EQ(client.ReadExact(248).size(), 248u);
    client.Send(RequestTelegram("R301", "7") + "\r\n");
    // The pause lets the server read the R301 and record it as ignored before the client closes at
    // the end of the scope.
    std::this_thread::sleep_for(100ms);
  }
  std::string record = Recorded();
  // Connection numbers 1 and 2 are the two connections in order.
  EXPECT_NE(record.find("1 close cut after 248 bytes"), std::string::npos) << record;
  EXPECT_NE(record.find("2 stalled after 248 bytes\n"), std::string::npos) << record;
  EXPECT_NE(record.find("2 ignored (stalled)\n"), std::string::npos) << record;
  EXPECT_EQ(record.find("2 answer A301"), std::string::npos) << record;
}

TEST_F(UpdateServerSocketTest, UploadsBeforeTheResultReportAreKept) {
  std::filesystem::path uploads = std::filesystem::path(::testing::TempDir()) / "update_server_uploads";
  // Clearing the folder keeps files from an earlier run from satisfying the checks.
  std::filesystem::remove_all(uploads);
  ServerOptions options;
  options.uploads = uploads.string();
  Start("", options);

  // What a client sends for the selector 0101: the configuration file,
  // gzip-compressed, then a folder archive (any bytes do for the server).
  protocol::MemoryStream in{"[UpdateInfo]\r\nDeviceCode=0000000001\r\n", 0}, gz;
  QuietLogPort log;
  protocol::IdCompressStream(log, 0, "UpdateConfig.ini", in, gz, 0);
  // The archive contains a CR LF. The part is taken by its size line, not read as lines.
  std::string zip = "PK\x03\x04 archive bytes\r\n with a line break";
  RawClient client(port());
  std::string upload =
      "\x02"
      "F1040101\x03\r\n";
  // Each part is an id line, a Base64 name line and a size line, then exactly that many bytes; the
  // record expects the names UpdateConfig.ini and Log.zip.
  upload += "1234567890_0000000001\r\nVXBkYXRlQ29uZmlnLmluaQ==\r\n" + std::to_string(gz.Size()) + "\r\n" + gz.data;
  upload += "1234567890_0000000001\r\nTG9nLnppcA==\r\n" + std::to_string(zip.size()) + "\r\n" + zip;
  testing::RequestValues report;
  report.type = "R104";
  report.script_id = "0101";
  // Splitting off the first 40 bytes divides the announcement and the first part's header across
  // separate reads.
  client.Send(upload.substr(0, 40));
  std::this_thread::sleep_for(20ms);
  client.Send(upload.substr(40) + RequestTelegram(report) + "\r\n");
  // The R104 follows the last part directly, so its answer shows both parts were consumed.
  EXPECT_EQ(client.ReadLine().substr(1, 4), "A104");

  // The folder of the first upload on the first connection.
  std::filesystem::path folder = uploads / "1.1";
  auto read = [](const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  };
  // The file part is stored both as received gzip and decompressed; the archive is stored as
  // received.
  EXPECT_EQ(read(folder / "UpdateConfig.ini"), in.data);
  EXPECT_EQ(read(folder / "UpdateConfig.ini.gz"), gz.data);
  EXPECT_EQ(read(folder / "Log.zip"), zip);
  std::string record = Recorded();
  EXPECT_NE(record.find("1 upload 1 file name=UpdateConfig.ini size=" + std::to_string(gz.Size())), std::string::npos)
      << record;
  EXPECT_NE(record.find("1 upload 1 folder name=Log.zip size=" + std::to_string(zip.size())), std::string::npos);
}

TEST_F(UpdateServerSocketTest, AnUploadCutShortByItsClientStillGetsItsRequestAnswered) {
  Start();
  RawClient client(port());
  // Selector 0101, but the client failed after the file part and sends its
  // result report at once.
  client.Send("\x02" "F1040101\x03\r\nid\r\nYS50eHQ=\r\n3\r\nabc" + RequestTelegram("R104") + "\r\n");
  EXPECT_EQ(client.ReadLine().substr(1, 4), "A104");
  // The second announcement also expects a folder part, and again gets the request in its place.
  client.Send("\x02" "F1040001\x03\r\n" + RequestTelegram("R104") + "\r\n");
  EXPECT_EQ(client.ReadLine().substr(1, 4), "A104");
  std::string record = Recorded();
  EXPECT_NE(record.find("1 upload 1 file name=a.txt size=3\n"), std::string::npos) << record;
  EXPECT_NE(record.find("1 upload 1 folder not sent\n1 answer A104 SW141\n"), std::string::npos) << record;
  // Uploads are numbered within the connection, 1 and then 2.
  EXPECT_NE(record.find("1 upload 2 folder not sent\n1 answer A104 SW141\n"), std::string::npos) << record;
}

// A server that stops reading after the upload announcement: what the
// client sends next finds no room once the buffers are full, nothing is
// answered, and the connection stays until the client closes it.
TEST_F(UpdateServerSocketTest, StopReadingAfterTheUploadAnnouncement) {
  // "#2" makes the fault apply to the second F104 announcement on the connection.
  Start("[Faults]\nF104#2 = stop-reading\n");
  {
    RawClient client(port());
    // Selector 0000 announces no parts, so the R104 follows at once.
    client.Send("\x02" "F1040000\x03\r\n" + RequestTelegram("R104") + "\r\n");
    EXPECT_NE(client.ReadLine(), "") << "the first upload is read and its request answered";
    client.Send("\x02" "F1040001\x03\r\n");
    const std::string piece(1 << 20, 'z');
    std::size_t sent = 0;
    // 64 MiB of non-blocking sends: with nobody reading, the socket buffers fill and send takes
    // less than offered.
    for (int k = 0; k < 64; ++k) sent += client.SendWithoutWaiting(piece);
    EXPECT_LT(sent, 64u << 20) << "the server took every byte";
  }
  // The client closed at the end of the scope; the pause lets the host notice that and record the
  // close.
  std::this_thread::sleep_for(300ms);
  const std::string record = Recorded();
  EXPECT_NE(record.find("1 stopped reading"), std::string::npos) << record;
  EXPECT_NE(record.find("1 close by the client"), std::string::npos) << record;
  // Nothing sent after the stop was read as an upload part.
  EXPECT_EQ(record.find("1 upload 2"), std::string::npos) << record;
}

TEST_F(UpdateServerSocketTest, UploadNamesStayInsideTheUploadFolder) {
  std::filesystem::path uploads = std::filesystem::path(::testing::TempDir()) / "update_server_names";
  std::filesystem::remove_all(uploads);
  ServerOptions options;
  options.uploads = uploads.string();
  options.max_upload_bytes = 100;
  Start("", options);
  {
    RawClient client(port());
    // "../../escape.zip" in Base64.
    client.Send(
        "\x02"
        "F1040001\x03\r\nid\r\nLi4vLi4vZXNjYXBlLnppcA==\r\n3\r\nabc");
    client.Send(RequestTelegram("R104") + "\r\n");
    EXPECT_EQ(client.ReadLine().substr(1, 4), "A104");
  }
  // The name's directory parts are dropped, so the file lands in the connection's own folder.
  EXPECT_TRUE(std::filesystem::exists(uploads / "1.1" / "escape.zip"));
  EXPECT_FALSE(std::filesystem::exists(uploads.parent_path() / "escape.zip"));
  {
    RawClient client(port());
    // The announced size of 101 is over max_upload_bytes, and the server closes before any data
    // byte is sent.
    client.Send(
        "\x02"
        "F1040001\x03\r\nid\r\nTG9nLnppcA==\r\n101\r\n");
    EXPECT_TRUE(client.ClosedByServer());
  }
  // The line starts with 2 because this is the host's second connection.
  EXPECT_NE(Recorded().find("2 close upload part larger than 100 bytes"), std::string::npos);
}

}  // namespace
}  // namespace morvalen::tools
