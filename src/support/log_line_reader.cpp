/*
 * Reads a file through one buffer of a chunk plus the longest line, and hands each line with its
 * offset and length to the handler. Each pass reads into the free tail of the buffer, hands over
 * every complete line, and moves the unfinished rest to the front before reading again.
 */
#include "support/log_line_reader.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace morvalen::support {
namespace {

constexpr std::size_t kChunk = 1 << 20;

std::string_view WithoutLineEnd(std::string_view line) {
  if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

}  // namespace

bool ReadLogLines(const platform::FileReader& reader, std::string_view path, const LineHandler& handle) {
  std::unique_ptr<platform::InputFile> file = reader.OpenRead(path);
  if (!file) return false;
  // buffer[0, used) holds bytes not yet handed over, starting at `offset`.
  const std::size_t capacity = kChunk + kMaxLineBytes;
  std::unique_ptr<char[]> storage(new char[capacity]);  // not cleared: only what was read is looked at
  char* const buffer = storage.get();
  std::size_t used = 0;
  std::uint64_t offset = 0;
  for (;;) {
    // Leftover bytes are always fewer than kMaxLineBytes, so at least kChunk bytes of room remain;
    // a read of 0 bytes marks the end.
    std::optional<std::size_t> got = file->Read(buffer + used, capacity - used);
    if (!got) return false;
    const bool at_end = *got == 0;
    used += *got;
    std::size_t begin = 0;
    while (begin < used) {
      const char* start = buffer + begin;
      // Searching at most kMaxLineBytes bounds each line. A full window with no LF is handed over
      // as one piece.
      const std::size_t window = std::min(used - begin, kMaxLineBytes);
      const void* lf = std::memchr(start, '\n', window);
      std::size_t length;
      // The length includes the LF, and an unterminated rest at the end is the last line.
      if (lf != nullptr) {
        length = static_cast<std::size_t>(static_cast<const char*>(lf) - start) + 1;
      } else if (at_end || window == kMaxLineBytes) {
        length = window;
      } else {
        break;  // the rest of the line is still to be read
      }
      handle(WithoutLineEnd(std::string_view(start, length)), LinePlace{offset, length});
      // offset counts raw bytes, CR and LF included, so it stays the file position even though the
      // handler sees the line trimmed.
      offset += length;
      begin += length;
    }
    if (at_end) return true;
    // Moves the unfinished line to the front. begin is 0 when nothing was handed over in this
    // pass.
    std::memmove(buffer, buffer + begin, used - begin);
    used -= begin;
  }
}

}  // namespace morvalen::support
