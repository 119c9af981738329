// Throughput and peak memory of the receive loop: a 200 MB update of four
// files (A103 and its file block) from a loopback server in a child process,
// read by one receive step with the apply operation replaced by a sink,
// against a tight loop that reads the same bytes from a loopback socket and
// gunzips them (same run, same server). Goals: throughput ratio at least
// 0.8; peak memory at most twice the largest file plus 16 MB.
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <random>

#include "client/testing/memory_run_ports.h"
#include "client/testing/scripted_server.h"
#include "client/update_client.h"
#include "platform/posix/posix_tcp_socket.h"
#include "platform/posix/testing/loopback_listener.h"

using namespace morvalen;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kFiles = 4;
constexpr std::size_t kFileBytes = 50u << 20;

// Half text-like, half random: compresses to about 60 %.
std::string FileContent(int seed) {
  std::mt19937_64 random(static_cast<unsigned>(seed));
  std::string bytes(kFileBytes, '\0');
  for (std::size_t i = 0; i < bytes.size(); i += 8) {
    std::uint64_t r = random();
    bool text = (i / 4096) % 2 == 0;
    for (int k = 0; k < 8 && i + k < bytes.size(); ++k)
      bytes[i + k] = text ? static_cast<char>('a' + (r >> (k * 8)) % 16) : static_cast<char>(r >> (k * 8));
  }
  return bytes;
}

// The child: builds the block once and sends it to each of two connections.
[[noreturn]] void Serve(int listener) {
  std::string block;
  for (int f = 0; f < kFiles; ++f)
    block += client::testing::UpdateFile("C:\\Morvalen\\file" + std::to_string(f) + ".bin", FileContent(f));
  std::string line = client::testing::Answer("A103", "SW131", {{"UPDATE_COUNT", std::to_string(kFiles)},
                                                               {"UPDATE_SIZE", std::to_string(kFiles * kFileBytes)}});
  auto send_all = [](int peer, const std::string& bytes) {
    for (std::size_t at = 0; at < bytes.size();) {
      ssize_t n = ::send(peer, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
      if (n <= 0) return;
      at += static_cast<std::size_t>(n);
    }
  };
  for (int connection = 0; connection < 2; ++connection) {
    int peer = ::accept(listener, nullptr, nullptr);
    send_all(peer, line);
    send_all(peer, block);
    char c;
    while (::recv(peer, &c, 1, 0) > 0) {
    }
    ::close(peer);
  }
  std::_Exit(0);
}

// Reads the response line, then per file four lines and the gzip bytes,
// inflating them as they arrive into a reused buffer.
double Baseline(int port) {
  platform::PosixTcpSocket socket;
  socket.Connect("127.0.0.1", port, std::chrono::seconds(5));
  std::string pending;
  auto fill = [&] {
    platform::SocketReceive got = socket.Receive(64 * 1024, platform::kWaitForever);
    if (got.status != platform::SocketReceive::Status::kData) return false;
    pending += got.bytes;
    return true;
  };
  auto line = [&] {
    std::size_t lf;
    while ((lf = pending.find('\n')) == std::string::npos) fill();
    std::string l = pending.substr(0, lf);
    pending.erase(0, lf + 1);
    return l;
  };
  line();
  // From the response line on, as the receive loop is timed.
  auto start = Clock::now();
  std::string out(256 * 1024, '\0');
  std::uint64_t total = 0;
  for (int f = 0; f < kFiles; ++f) {
    for (int k = 0; k < 3; ++k) line();
    std::uint64_t left = std::stoull(line());
    z_stream zs{};
    inflateInit2(&zs, 31);
    while (left > 0) {
      if (pending.empty()) fill();
      std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(left, pending.size()));
      zs.next_in = reinterpret_cast<Bytef*>(pending.data());
      zs.avail_in = static_cast<uInt>(n);
      do {
        zs.next_out = reinterpret_cast<Bytef*>(out.data());
        zs.avail_out = static_cast<uInt>(out.size());
        inflate(&zs, Z_NO_FLUSH);
        total += out.size() - zs.avail_out;
      } while (zs.avail_out == 0);
      pending.erase(0, n);
      left -= n;
    }
    inflateEnd(&zs);
  }
  double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  if (total != kFiles * kFileBytes) std::printf("baseline decoded %llu bytes\n", static_cast<unsigned long long>(total));
  return seconds;
}

class FixedFactory final : public platform::SocketFactory {
 public:
  std::unique_ptr<platform::TcpSocket> CreateSocket() override { return std::make_unique<platform::PosixTcpSocket>(); }
};

double Engine(int port, std::int64_t& received) {
  client::testing::MemoryRunPorts ports;
  FixedFactory sockets;
  auto run = std::make_unique<protocol::UpdateRun>();
  run->config.CurProgramCode = 6;
  run->ClientInfo.Addr = "127.0.0.1";
  run->ClientInfo.Port = port;
  run->ClientInfo.ConnectTimeOut = 5000;
  client::ConnectionOptions options;
  options.receive_thread = false;
  client::UpdateClient update(*run, ports.With(sockets), options);
  update.dmClientSocket().IdTCPClientConnect();
  run->UpdateProcessStatus.SEND_CODE = "R103";
  // The block was built for the first connection: the server sends at once.
  auto start = Clock::now();
  update.dmClientSocket().IdThreadComponentRun();  // the A103 line and its whole block
  double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  received = run->UpdateResultStatus[6].UpdateFileSize;
  update.Program_Finalization();
  return seconds;
}

}  // namespace

int main() {
  int port = 0;
  int listener = platform::testing::OpenLoopbackListener(2, port);
  pid_t child = ::fork();
  if (child == 0) Serve(listener);
  ::close(listener);

  const double baseline = Baseline(port);
  std::int64_t received = 0;
  const double engine = Engine(port, received);
  ::waitpid(child, nullptr, 0);

  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  const double mb = 1024.0 * 1024.0;
  const double total_mb = kFiles * kFileBytes / mb;
  const double peak_mb = usage.ru_maxrss / 1024.0;
  const double limit_mb = 2 * kFileBytes / mb + 16;
  const double ratio = baseline / engine;
  std::printf("update of %d files, %.0f MB (received %.0f MB)\n", kFiles, total_mb, received / mb);
  std::printf("receive loop:   %.2f s, %.0f MB/s\n", engine, total_mb / engine);
  std::printf("socket + gunzip: %.2f s, %.0f MB/s\n", baseline, total_mb / baseline);
  std::printf("throughput ratio %.2f (goal >= 0.8): %s\n", ratio, ratio >= 0.8 ? "met" : "NOT met");
  std::printf("peak memory %.0f MB, limit 2 x %.0f MB + 16 MB = %.0f MB: %s\n", peak_mb, kFileBytes / mb, limit_mb,
              peak_mb <= limit_mb ? "met" : "NOT met");
  return ratio >= 0.8 && peak_mb <= limit_mb && received == static_cast<std::int64_t>(kFiles * kFileBytes) ? 0 : 1;
}
