#include "protocol/stream_compression.h"

#include <zlib.h>

#include <algorithm>
#include <string>

#include "common/exception_text.h"
#include "common/number_format.h"
#include "protocol/gzip_decoder.h"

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

// Makes room for at most `wanted` more bytes at the end of out without a
// reallocation when reserved capacity is left; returns the room made.
std::size_t GrowOutput(std::string& out, std::size_t wanted) {
  std::size_t spare = out.capacity() - out.size();
  std::size_t room = spare > 0 ? std::min(spare, wanted) : wanted;
  out.resize(out.size() + room);
  return room;
}

void Deflate(const std::string& in, std::string& out) {
  ZStream guard(deflateEnd);
  z_stream* zs = guard.get();
  int rc = deflateInit2(zs, kLevel, Z_DEFLATED, kGzipWindowBits, kMemoryLevel, Z_DEFAULT_STRATEGY);
  if (rc != Z_OK) throw ZlibError(ZlibMessage(*zs, rc, "deflateInit2 failed"));
  guard.Started();
  out.reserve(out.size() + deflateBound(zs, static_cast<uLong>(in.size())));

  std::size_t consumed = 0;
  int flush = Z_NO_FLUSH;
  do {
    std::size_t slice = std::min(in.size() - consumed, kInputSlice);
    zs->next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data() + consumed));
    zs->avail_in = static_cast<uInt>(slice);
    consumed += slice;
    flush = consumed == in.size() ? Z_FINISH : Z_NO_FLUSH;
    do {
      std::size_t used = out.size();
      std::size_t room = GrowOutput(out, kOutputChunk);
      zs->next_out = reinterpret_cast<Bytef*>(out.data() + used);
      zs->avail_out = static_cast<uInt>(room);
      rc = deflate(zs, flush);
      out.resize(used + room - zs->avail_out);
      if (rc == Z_STREAM_ERROR) throw ZlibError(ZlibMessage(*zs, rc, "deflate failed"));
    } while (zs->avail_out == 0);
  } while (flush != Z_FINISH);
  if (rc != Z_STREAM_END) throw ZlibError(ZlibMessage(*zs, rc, "deflate did not finish"));
}

// Where to stop: the announced size plus the margin, or no limit.
std::uint64_t OutputLimit(std::uint64_t announced) {
  if (announced == kNoAnnouncedSize) return kNoAnnouncedSize;
  return announced > kNoAnnouncedSize - kDecompressMargin ? kNoAnnouncedSize : announced + kDecompressMargin;
}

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

// Decodes all of input, appending to out (which holds `start` bytes before
// it), and stops at `limit` bytes of output.
void DecodeInto(GzipDecoder& decoder, std::string_view input, std::string& out, std::size_t start,
                std::uint64_t limit, std::uint64_t announced) {
  std::size_t consumed = 0;
  while (!decoder.finished()) {
    const std::size_t used = out.size();
    // Room for one byte more than the limit allows, which tells an overflow.
    const std::uint64_t left = limit - (used - start);
    const std::uint64_t wanted = left >= kOutputChunk ? kOutputChunk : left + 1;
    GzipDecoder::Step step;
    if (out.capacity() == used) {
      // The reserved output is full, as it is when the announced size was
      // right and only the end of the stream is left: finish into a small
      // scratch buffer instead of growing the output to twice its size.
      char scratch[4096];
      step = decoder.Decode(input.substr(consumed), scratch, std::min<std::uint64_t>(sizeof scratch, wanted));
      out.append(scratch, step.produced);
    } else {
      const std::size_t room = GrowOutput(out, static_cast<std::size_t>(wanted));
      try {
        step = decoder.Decode(input.substr(consumed), out.data() + used, room);
      } catch (...) {
        out.resize(used + static_cast<std::size_t>(std::min<std::uint64_t>(decoder.total_produced() - (used - start),
                                                                           room)));
        throw;
      }
      out.resize(used + step.produced);
    }
    consumed += step.consumed;
    if (out.size() - start > limit) {
      out.resize(start + static_cast<std::size_t>(limit));
      throw ZlibError("decompressed data exceeds the announced size of " + std::to_string(announced) + " bytes");
    }
    if (step.consumed == 0 && step.produced == 0) decoder.Finish();  // the input has ended
  }
}

// On failure the output holds what was decoded before the damage.
void Inflate(const std::string& in, std::string& out, std::uint64_t announced) {
  GzipDecoder decoder;
  const std::size_t start = out.size();
  const std::uint64_t limit = OutputLimit(announced);
  out.reserve(start + static_cast<std::size_t>(std::min(ExpectedOutput(in, announced), limit)));
  DecodeInto(decoder, in, out, start, limit, announced);
}

std::string SizeChange(std::string_view verb, std::string_view file_name, std::int64_t size, std::size_t out_size) {
  return std::string(verb) + " File= " + std::string(file_name) + ", Size= " + common::GroupThousands(size) +
         " Bytes -> " + common::GroupThousands(static_cast<long long>(out_size)) + " Bytes";
}

// Runs one compression call: input read from position 0, output positioned
// at 0 afterwards, one log line for the outcome. Failures end here: false.
template <class Work>
bool LoggedCall(LogPort& log, std::int64_t handle, const char* func_name, std::string_view verb,
                std::string_view file_name, std::int64_t size, MemoryStream& in, MemoryStream& out, Work work) {
  try {
    in.position = 0;
    work();
    out.position = 0;
    log.LogFileWrite(handle, "L5", func_name, SizeChange(verb, file_name, size, out.Size()), kLogOk);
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
  LoggedCall(log, SocketHandle, "dCompress.IdCompressStream", "Compress", FileName, Size, InStream, OutStream,
             [&] { Deflate(InStream.data, OutStream.data); });
}

bool IdDeCompressStream(LogPort& log, std::int64_t SocketHandle, std::string_view FileName,
                        MemoryStream& InStream, MemoryStream& OutStream, std::int64_t Size,
                        std::uint64_t announced_size) {
  return LoggedCall(log, SocketHandle, "dCompress.IdDeCompressStream", "DeCompress", FileName, Size, InStream, OutStream,
             [&] { Inflate(InStream.data, OutStream.data, announced_size); });
}

}  // namespace morvalen::protocol
