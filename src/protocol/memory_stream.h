#pragma once
// A file held in memory while it travels: its bytes and a read position.
#include <cstddef>
#include <string>

namespace morvalen::protocol {

struct MemoryStream {
  std::string data;
  std::size_t position = 0;

  std::size_t Size() const { return data.size(); }
};

}  // namespace morvalen::protocol
