#pragma once
// Where the receive loop decompresses a file to: buffers of its own, each
// handed when full to a thread that writes it to the received file, so that
// writing overlaps receiving and decompressing. Memory stays at kBuffers
// buffers whatever the file's size; when all of them wait to be written,
// decompressing waits for the writer.
//
// A file that fits in one buffer is written on the caller's thread at
// Finish, without a thread.
#include <array>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include "client/apply_port.h"
#include "protocol/decompress_stream.h"

namespace morvalen::client {

class WriteBehind final : public protocol::InflateSink {
 public:
  static constexpr std::size_t kBufferSize = std::size_t{1} << 20;
  static constexpr std::size_t kBuffers = 3;

  explicit WriteBehind(IncomingFile& file) : file_(file) {}
  // Without Finish (the transfer broke off): what waits is dropped.
  ~WriteBehind() override;
  WriteBehind(const WriteBehind&) = delete;
  WriteBehind& operator=(const WriteBehind&) = delete;

  std::span<char> Room() override;
  void Commit(std::size_t n) override;
  // Every committed byte has been written to the file; the writer has ended.
  void Finish();

 private:
  struct Filled {
    std::size_t buffer;
    std::size_t size;
  };
  void HandOver();
  void Writer();
  void Stop(bool drop);

  IncomingFile& file_;
  // Made as they are first needed; each slot is set once, before its buffer
  // is handed to the writer.
  std::array<std::unique_ptr<char[]>, kBuffers> buffers_;
  std::size_t made_ = 0;
  std::size_t current_ = 0;  // the buffer being filled, when filling_
  bool filling_ = false;
  std::size_t fill_ = 0;

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Filled> queue_;       // full buffers, oldest first
  std::vector<std::size_t> free_;  // buffers to fill
  bool closing_ = false;           // nothing more comes
  bool drop_ = false;              // what waits is not to be written
  std::thread writer_;
};

}  // namespace morvalen::client
