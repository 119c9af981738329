#pragma once
// The record of what the simulator received and answered, one line per
// event, written as it happens (several connections interleave; the number
// in front tells them apart). Bytes outside printable ASCII and the backslash
// are escaped as \xHH, a CR as \r; a line shows at most 512 of its bytes,
// followed by "...(+K bytes)".
//
//   <conn> open
//   <conn> line <bytes of one received line, without its LF>
//   <conn> upload <n> <file|folder> name=<name> size=<N> stored=<path> [unpacked=<path>|unpack-failed]
//   <conn> upload <n> <file|folder> not sent     the client sent its request instead
//   <conn> answer <MSG_TYPE> <RESULT_CODE> [+<N> block bytes] [<fault actions>]
//   <conn> answer ServerFull | answer raw ... | answer none (silent)
//   <conn> ignored [(stalled)]     the line is no request telegram, or the
//                                  server stalls; no answer
//   <conn> stalled after <N> bytes
//   <conn> send failed
//   <conn> close <reason>
//   <conn> unterminated <bytes received after the last LF before the close>
#include <cstdint>
#include <mutex>
#include <ostream>
#include <string>
#include <string_view>

namespace morvalen::tools {

inline constexpr std::size_t kRecordedBytesPerLine = 512;

// Printable ASCII stays; "\\" for a backslash, "\r", and "\xHH" for the rest;
// bytes beyond `limit` are counted, not shown.
std::string EscapeBytes(std::string_view bytes, std::size_t limit = kRecordedBytesPerLine);

class Record {
 public:
  explicit Record(std::ostream* out) : out_(out) {}
  void Write(std::uint64_t connection, std::string_view event, std::string_view text = {});

 private:
  std::ostream* out_;
  std::mutex mutex_;
};

}  // namespace morvalen::tools
