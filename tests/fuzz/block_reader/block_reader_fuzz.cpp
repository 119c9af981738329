// Any bytes as the data block after an A103 or A203 response: the receive
// steps must read them without crashing, without unbounded memory and
// without hanging, whatever the counts, size lines and data say. All on one
// thread: the event loop runs hand-overs at once on its own thread.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

#include "client/testing/memory_run_ports.h"
#include "client/testing/scripted_server.h"
#include "client/update_client.h"

using namespace morvalen;

namespace {

// Connects at once; hands out the bytes in pieces, then reports the end.
class BytesSocket final : public platform::TcpSocket {
 public:
  explicit BytesSocket(std::string bytes) : bytes_(std::move(bytes)) {}
  bool Connect(std::string_view, int, std::chrono::milliseconds) override { return true; }
  platform::SendStatus Send(std::string_view, std::chrono::milliseconds) override { return platform::SendStatus::kSent; }
  platform::SocketReceive Receive(std::size_t max, std::chrono::milliseconds) override {
    if (at_ >= bytes_.size()) return {};
    std::size_t n = std::min<std::size_t>({max, bytes_.size() - at_, 1 + (at_ * 7) % 97});
    std::string piece = bytes_.substr(at_, n);
    at_ += n;
    return {platform::SocketReceive::Status::kData, std::move(piece)};
  }
  void Close() override {}

 private:
  std::string bytes_;
  std::size_t at_ = 0;
};

class BytesFactory final : public platform::SocketFactory {
 public:
  std::string bytes;
  std::unique_ptr<platform::TcpSocket> CreateSocket() override { return std::make_unique<BytesSocket>(bytes); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const bool script = (data[0] & 1) != 0;
  const std::string count = std::to_string(data[0] >> 5);       // 0..7 items
  const std::string files = std::to_string((data[1] >> 5) & 7);  // 0..7 files
  std::string line = script ? client::testing::Answer("A203", "SW231", {{"REMARK_02", count}, {"SCRIPT_COUNT", files},
                                                                        {"SCRIPT_SIZE", std::to_string(data[1])}})
                            : client::testing::Answer("A103", "SW131", {{"UPDATE_COUNT", count},
                                                                        {"UPDATE_SIZE", std::to_string(data[1])}});
  BytesFactory sockets;
  sockets.bytes = line + std::string(reinterpret_cast<const char*>(data + 2), size - 2);

  client::testing::MemoryRunPorts ports;
  auto run = std::make_unique<protocol::UpdateRun>();
  run->config.variant = (data[1] & 1) ? common::ProgramVariant::kTollink : common::ProgramVariant::kTollex;
  run->config.CurProgramCode = 6;

  client::ConnectionOptions options;
  options.receive_thread = false;
  client::UpdateClient update(*run, ports.With(sockets), options);
  update.UseServer({"", common::kDefaultServerPort, 10});
  client::TdmClientSocket& socket = update.dmClientSocket();
  socket.IdTCPClientConnect();
  run->UpdateProcessStatus.SEND_CODE = script ? "R203" : "R103";
  for (int step = 0; step < 10000 && socket.Connected(); ++step) socket.ReceiveStep();
  update.Program_Finalization();
  return 0;
}
