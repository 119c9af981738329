// Throughput and peak memory of the receive loop: a 200 MB update of four
// files (A103 and its file block) from a loopback server in a child process,
// read by one receive step with the real file operations, each file
// decompressed into NAME_NewFile.EXT and put in place below a temporary
// drive, against a tight loop that reads the same bytes from a loopback
// socket and gunzips them into a file (same run, same server, same disk).
// Goals: throughput ratio at least 1.0 (receiving, decompressing and writing
// overlap); peak memory at most 32 MB above the size before the first run.
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>

#include "client/testing/scripted_server.h"
#include "client/update_client.h"
#include "platform/posix/posix_tcp_socket.h"
#include "platform/posix/testing/loopback_listener.h"
#include "process_memory.h"
#include "real_run.h"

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
// inflating them as they arrive into a reused buffer written to the file.
double Baseline(int port, const std::filesystem::path& folder) {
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
    const int fd = ::open((folder / ("file" + std::to_string(f) + ".bin")).c_str(),
                          O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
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
        const std::size_t produced = out.size() - zs.avail_out;
        if (::write(fd, out.data(), produced) != static_cast<ssize_t>(produced)) std::printf("baseline write failed\n");
        total += produced;
      } while (zs.avail_out == 0);
      pending.erase(0, n);
      left -= n;
    }
    inflateEnd(&zs);
    ::close(fd);
  }
  double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  if (total != kFiles * kFileBytes) std::printf("baseline decoded %llu bytes\n", static_cast<unsigned long long>(total));
  return seconds;
}

// The receive step of an update, with the real file operations below a
// temporary drive (removed at the end).
double Engine(int port, std::int64_t& received) {
  testing::RealRun r(port);
  protocol::UpdateRun& run = *r.t.run;
  run.config.CurProgramCode = 6;
  r.t.server.ConnectTimeOut = 5000;
  client::ConnectionOptions options;
  options.receive_thread = false;
  client::UpdateClient update(run, r.t.ports(), options);
  r.t.on_client(update);
  update.UseServer(r.t.server);
  update.dmClientSocket().IdTCPClientConnect();
  run.UpdateProcessStatus.SEND_CODE = "R103";
  // The block was built for the first connection: the server sends at once.
  auto start = Clock::now();
  update.dmClientSocket().ReceiveStep();  // the A103 line and its whole block
  double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  received = run.UpdateResultStatus[6].UpdateFileSize;
  update.Program_Finalization();
  if (received == 0) {
    std::printf("the receive loop failed; its log:\n%s", r.LogText().c_str());
    for (const std::string& l : r.t.presenter.log_lines) std::printf("%s\n", l.c_str());
  }
  return seconds;
}

}  // namespace

int main() {
  int port = 0;
  int listener = platform::testing::OpenLoopbackListener(2, port);
  pid_t child = ::fork();
  if (child == 0) Serve(listener);
  ::close(listener);

  const long idle_kb = testing::ProcessStatusKb("VmRSS");
  double baseline = 0;
  {
    platform::testing::TempRoot folder;
    baseline = Baseline(port, folder.path());
  }
  std::int64_t received = 0;
  const double engine = Engine(port, received);
  ::waitpid(child, nullptr, 0);

  const double mb = 1024.0 * 1024.0;
  const double total_mb = kFiles * kFileBytes / mb;
  const double above_mb = (testing::ProcessStatusKb("VmHWM") - idle_kb) / 1024.0;
  const double limit_mb = 32;
  const double ratio = baseline / engine;
  std::printf("update of %d files, %.0f MB (received %.0f MB)\n", kFiles, total_mb, received / mb);
  std::printf("receive loop:   %.2f s, %.0f MB/s\n", engine, total_mb / engine);
  std::printf("socket + gunzip to a file: %.2f s, %.0f MB/s\n", baseline, total_mb / baseline);
  std::printf("throughput ratio %.2f (goal >= 1.0): %s\n", ratio, ratio >= 1.0 ? "met" : "NOT met");
  std::printf("peak memory %.1f MB above the idle %.1f MB (goal <= %.0f MB): %s\n", above_mb, idle_kb / 1024.0, limit_mb,
              above_mb <= limit_mb ? "met" : "NOT met");
  return ratio >= 1.0 && above_mb <= limit_mb && received == static_cast<std::int64_t>(kFiles * kFileBytes) ? 0 : 1;
}
