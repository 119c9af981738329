#pragma once
// Files exchanged with the update server travel as gzip streams: deflate at
// level 1 with a 32 KB window, memory level 8, default strategy; any gzip
// stream (several members included) is accepted when decompressing.
//
// Each call keeps nothing between calls, so calls on different threads may
// overlap. Neither throws: a failure is logged ("E1").
#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/file_reader.h"
#include "platform/file_system.h"
#include "protocol/log_port.h"
#include "protocol/memory_stream.h"

namespace morvalen::protocol {

// A failure of zlib or of a size limit; logged, never passed to callers.
class ZlibError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The decompressed output may exceed the announced size by this much before
// decompression stops; the caller's size check then reports the mismatch.
inline constexpr std::uint64_t kDecompressMargin = 64 * 1024;
inline constexpr std::uint64_t kNoAnnouncedSize = std::numeric_limits<std::uint64_t>::max();

// Where decompression stops: the announced size plus the margin, or no limit.
inline constexpr std::uint64_t OutputLimit(std::uint64_t announced) {
  if (announced == kNoAnnouncedSize) return kNoAnnouncedSize;
  return announced > kNoAnnouncedSize - kDecompressMargin ? kNoAnnouncedSize : announced + kDecompressMargin;
}

// Compresses the whole of InStream (from position 0) and appends the gzip
// stream to OutStream; afterwards OutStream is positioned at 0. FileName and
// Size (the input size) appear only in the log line.
void IdCompressStream(LogPort& log, std::int64_t SocketHandle, std::string_view FileName,
                      MemoryStream& InStream, MemoryStream& OutStream, std::int64_t Size);

// IdCompressStream for a file of any size: `in` is read piece by piece and
// the gzip stream written to `out` piece by piece, so memory stays small.
// The same log line, with the bytes read as the size. Returns the bytes
// written, or nullopt after a failure to read, compress or write ("E1").
std::optional<std::uint64_t> IdCompressFile(LogPort& log, std::int64_t SocketHandle, std::string_view FileName,
                                            platform::InputFile& in, platform::OutputFile& out);

// Decompresses the gzip stream in InStream (from position 0) and appends the
// bytes to OutStream; afterwards OutStream is positioned at 0. FileName and
// Size appear only in the log line.
//
// announced_size is the uncompressed size the sender announced. Output stops
// growing at announced_size + kDecompressMargin (an "E1" line says so), so a
// stream that expands far beyond its announcement cannot exhaust memory.
// True when the whole stream decoded and every member matched its trailer
// (CRC-32 and length, GzipDecoder). Otherwise false with an "E1" line: the
// output then holds what was decoded up to the damage and must not be used
// as the file.
[[nodiscard]] bool IdDeCompressStream(LogPort& log, std::int64_t SocketHandle, std::string_view FileName,
                        MemoryStream& InStream, MemoryStream& OutStream, std::int64_t Size,
                        std::uint64_t announced_size = kNoAnnouncedSize);
// For a stream that arrives in pieces: DeCompressStream (decompress_stream.h).

// The message of the "L5" line of both calls: verb ("Compress" or
// "DeCompress") + " File= " + name + ", Size= " + size + " Bytes -> " + the
// output's size + " Bytes", sizes with thousands separators.
std::string SizeChangeText(std::string_view verb, std::string_view file_name, std::int64_t size,
                           std::uint64_t out_size);

}  // namespace morvalen::protocol
