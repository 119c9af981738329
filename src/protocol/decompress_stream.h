#pragma once
// IdDeCompressStream for a gzip stream that arrives in pieces: each piece is
// decompressed as it comes, straight into room the sink hands out, so memory
// stays the same whatever the size of the stream. The checks are those of the
// whole-stream call: every member against its trailer (GzipDecoder), and the
// output stopped at the announced size plus kDecompressMargin.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "protocol/log_port.h"
#include "protocol/stream_compression.h"

namespace morvalen::protocol {

class GzipDecoder;

// Where decompressed bytes go, piece by piece.
class InflateSink {
 public:
  virtual ~InflateSink() = default;
  // Room for the next bytes, at least one byte; valid until Commit.
  virtual std::span<char> Room() = 0;
  // The first n bytes of that room hold output now (n may be 0).
  virtual void Commit(std::size_t n) = 0;
};

class DeCompressStream {
 public:
  explicit DeCompressStream(InflateSink& out, std::uint64_t announced_size = kNoAnnouncedSize);
  ~DeCompressStream();
  DeCompressStream(const DeCompressStream&) = delete;
  DeCompressStream& operator=(const DeCompressStream&) = delete;

  // The next piece of the compressed stream. Never throws: after a failure
  // (damaged data, output beyond the limit) the rest is taken and ignored,
  // and Finish tells. What was decoded before the damage is in the sink.
  void Write(std::string_view compressed);
  // The compressed stream has ended. Writes the one log line of
  // IdDeCompressStream ("L5" with both sizes, or "E1" with the failure);
  // true when the whole stream decoded and every member matched its trailer.
  [[nodiscard]] bool Finish(LogPort& log, std::int64_t SocketHandle, std::string_view FileName, std::int64_t Size);

  // Bytes handed to the sink so far.
  std::uint64_t produced() const { return produced_; }

 private:
  void Fail(const std::exception& error);

  InflateSink& out_;
  std::unique_ptr<GzipDecoder> decoder_;
  std::uint64_t announced_;
  std::uint64_t limit_;
  std::uint64_t produced_ = 0;
  std::string pending_;                   // input offered again with the next piece
  std::optional<std::string> failure_;  // the exception text of the first failure
};

}  // namespace morvalen::protocol
