#include "protocol/stream_compression.h"

#include <zlib.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>

#include "common/exception_text.h"
#include "common/number_format.h"
#include "protocol/decompress_stream.h"

namespace morvalen::protocol {
namespace {

constexpr int kLevel = 1;
constexpr int kGzipWindowBits = 31;  // 32 KB window, gzip header and trailer
constexpr int kMemoryLevel = 8;
// Input is handed to zlib in slices its 32-bit counters can hold.
constexpr std::size_t kInputSlice = std::size_t{1} << 30;
constexpr std::size_t kOutputChunk = std::size_t{256} << 10;
// No deflate stream expands more than about 1032 to 1.
constexpr std::uint64_t kMaxExpansion = 1032;

// Owns one zlib stream; ends it however the call leaves.
class ZStream {
 public:
  using End = int (*)(z_streamp);
  explicit ZStream(End end) : end_(end) {}
  ZStream(const ZStream&) = delete;
  ZStream& operator=(const ZStream&) = delete;
  ~ZStream() {
    if (started_) end_(&stream_);
  }
  void Started() { started_ = true; }
  z_stream* get() { return &stream_; }

 private:
  z_stream stream_{};
  End end_;
  bool started_ = false;
};

std::string ZlibMessage(const z_stream& stream, int rc, const char* fallback) {
  return stream.msg != nullptr ? std::string(stream.msg) : std::string(fallback) + " (" + std::to_string(rc) + ")";
}

// Deflate in pieces with the settings above; output goes to `emit` as it is made.
class Deflater {
 public:
  Deflater() : guard_(deflateEnd) {
    const int rc = deflateInit2(guard_.get(), kLevel, Z_DEFLATED, kGzipWindowBits, kMemoryLevel, Z_DEFAULT_STRATEGY);
    if (rc != Z_OK) throw ZlibError(ZlibMessage(*guard_.get(), rc, "deflateInit2 failed"));
    guard_.Started();
  }
  // `last`: the input ends with this piece (which may be empty).
  void Write(std::string_view in, bool last, const std::function<void(std::string_view)>& emit) {
    z_stream* zs = guard_.get();
    int rc = Z_OK;
    do {
      const std::size_t slice = std::min(in.size(), kInputSlice);
      zs->next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
      zs->avail_in = static_cast<uInt>(slice);
      in.remove_prefix(slice);
      const int flush = last && in.empty() ? Z_FINISH : Z_NO_FLUSH;
      do {
        zs->next_out = reinterpret_cast<Bytef*>(chunk_.data());
        zs->avail_out = static_cast<uInt>(chunk_.size());
        rc = deflate(zs, flush);
        if (rc == Z_STREAM_ERROR) throw ZlibError(ZlibMessage(*zs, rc, "deflate failed"));
        emit(std::string_view(chunk_.data(), chunk_.size() - zs->avail_out));
      } while (zs->avail_out == 0);
    } while (!in.empty());
    if (last && rc != Z_STREAM_END) throw ZlibError(ZlibMessage(*zs, rc, "deflate did not finish"));
  }

 private:
  ZStream guard_;
  std::string chunk_ = std::string(kOutputChunk, '\0');
};

// How much to reserve up front: the announced size, else the size the gzip
// trailer states (modulo 4 GiB), never more than the input can expand to.
std::uint64_t ExpectedOutput(const std::string& in, std::uint64_t announced) {
  std::uint64_t expected = announced;
  if (expected == kNoAnnouncedSize && in.size() >= 18) {
    const auto* tail = reinterpret_cast<const unsigned char*>(in.data() + in.size() - 4);
    expected = tail[0] | (tail[1] << 8) | (tail[2] << 16) | (std::uint64_t{tail[3]} << 24);
  }
  return std::min<std::uint64_t>(expected, in.size() * kMaxExpansion);
}

// Output appended to a string: into its reserved room while there is some,
// then through a small scratch buffer. When the announced size was right only
// the end of the stream is left once the room is full, and that must not
// grow the string to twice its size.
class StringSink final : public InflateSink {
 public:
  explicit StringSink(std::string& out) : out_(out) {}
  std::span<char> Room() override {
    const std::size_t spare = out_.capacity() - out_.size();
    if (spare == 0) {
      in_scratch_ = true;
      return scratch_;
    }
    in_scratch_ = false;
    at_ = out_.size();
    const std::size_t room = std::min(spare, kOutputChunk);
    out_.resize(at_ + room);
    return {out_.data() + at_, room};
  }
  void Commit(std::size_t n) override {
    if (in_scratch_) {
      out_.append(scratch_, n);
    } else {
      out_.resize(at_ + n);
    }
  }

 private:
  std::string& out_;
  char scratch_[4096];
  bool in_scratch_ = false;
  std::size_t at_ = 0;
};

}  // namespace

std::string SizeChangeText(std::string_view verb, std::string_view file_name, std::int64_t size,
                           std::uint64_t out_size) {
  return std::string(verb) + " File= " + std::string(file_name) + ", Size= " + common::GroupThousands(size) +
         " Bytes -> " + common::GroupThousands(static_cast<long long>(out_size)) + " Bytes";
}

namespace {

// Runs one compression call: input read from position 0, output positioned
// at 0 afterwards, one log line for the outcome. Failures end here: false.
template <class Work>
bool LoggedCall(LogPort& log, std::int64_t handle, const char* func_name, std::string_view verb,
                std::string_view file_name, std::int64_t size, MemoryStream& in, MemoryStream& out, Work work) {
  try {
    in.position = 0;
    work();
    out.position = 0;
    log.LogFileWrite(handle, "L5", func_name, SizeChangeText(verb, file_name, size, out.Size()), kLogOk);
    return true;
  } catch (const std::exception& e) {
    out.position = 0;
    log.LogFileWrite(handle, "E1", func_name, common::ExceptionText(e), kLogFail);
    return false;
  }
}

}  // namespace

void IdCompressStream(LogPort& log, std::int64_t SocketHandle, std::string_view FileName,
                      MemoryStream& InStream, MemoryStream& OutStream, std::int64_t Size) {
  LoggedCall(log, SocketHandle, "dCompress.IdCompressStream", "Compress", FileName, Size, InStream, OutStream, [&] {
    std::string& out = OutStream.data;
    out.reserve(out.size() + compressBound(static_cast<uLong>(std::min<std::size_t>(InStream.data.size(), kInputSlice))));
    Deflater().Write(InStream.data, true, [&](std::string_view piece) { out.append(piece); });
  });
}

std::optional<std::uint64_t> IdCompressFile(LogPort& log, std::int64_t SocketHandle, std::string_view FileName,
                                            platform::InputFile& in, platform::OutputFile& out) {
  constexpr const char* kFunc = "dCompress.IdCompressStream";
  std::uint64_t read = 0, written = 0;
  try {
    Deflater deflater;
    std::string piece(kOutputChunk, '\0');
    auto emit = [&](std::string_view bytes) {
      if (!out.Write(bytes)) throw std::runtime_error("Write Error, " + std::to_string(written) + " Bytes Written");
      written += bytes.size();
    };
    for (;;) {
      const std::optional<std::size_t> got = in.Read(piece.data(), piece.size());
      if (!got) throw std::runtime_error("Read Error, " + std::to_string(read) + " Bytes Read");
      read += *got;
      deflater.Write(std::string_view(piece.data(), *got), *got == 0, emit);
      if (*got == 0) break;
    }
  } catch (const std::exception& e) {
    log.LogFileWrite(SocketHandle, "E1", kFunc, common::ExceptionText(e), kLogFail);
    return std::nullopt;
  }
  log.LogFileWrite(SocketHandle, "L5", kFunc,
                   SizeChangeText("Compress", FileName, static_cast<std::int64_t>(read), written), kLogOk);
  return written;
}

bool IdDeCompressStream(LogPort& log, std::int64_t SocketHandle, std::string_view FileName,
                        MemoryStream& InStream, MemoryStream& OutStream, std::int64_t Size,
                        std::uint64_t announced_size) {
  InStream.position = 0;
  std::string& out = OutStream.data;
  out.reserve(out.size() + static_cast<std::size_t>(
                               std::min(ExpectedOutput(InStream.data, announced_size), OutputLimit(announced_size))));
  StringSink sink(out);
  DeCompressStream stream(sink, announced_size);
  stream.Write(InStream.data);
  const bool whole = stream.Finish(log, SocketHandle, FileName, Size);
  OutStream.position = 0;
  return whole;
}

}  // namespace morvalen::protocol
