#pragma once
// Reads a log file line by line in large pieces, so that a file of any size
// costs one buffer. A line ends at LF; its CR and LF are not part of it. A
// last line without a line end is a line too; a "line" longer than
// kMaxLineBytes is handed over in pieces of that size (a log of another kind,
// or binary junk, costs no more memory than a real one).
#include <cstdint>
#include <functional>
#include <string_view>

#include "platform/file_reader.h"

namespace morvalen::support {

inline constexpr std::size_t kMaxLineBytes = 1 << 20;

struct LinePlace {
  std::uint64_t offset = 0;  // of the line's first byte in the file
  std::uint64_t length = 0;  // bytes up to the next line's first, line end included
};

using LineHandler = std::function<void(std::string_view line, const LinePlace& place)>;

// False when the file could not be opened or a read failed (the lines before
// the failure have been handed over).
bool ReadLogLines(const platform::FileReader& reader, std::string_view path, const LineHandler& handle);

}  // namespace morvalen::support
