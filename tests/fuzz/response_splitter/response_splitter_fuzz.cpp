// Any bytes as a received response line: the split must read only the line,
// give every field its exact width, and agree with the raw telegram.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "protocol/response_splitter.h"

using namespace morvalen::protocol;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view line(reinterpret_cast<const char*>(data), size);
  TResponse_Buffer buffer = ToResponseBuffer(line);
  TResponse_AnsiStr fields = SplitResponse(line);
  for (std::size_t i = 0; i < kResponseLayout.size(); ++i) {
    const FieldLayout& field = kResponseLayout[i];
    const std::string& value = fields.*kResponseMembers[i];
    if (value.size() != field.width) std::abort();
    for (std::size_t k = 0; k < field.width; ++k) {
      std::size_t at = field.offset + k;
      char expected = at < size ? line[at] : '\0';
      if (value[k] != expected || buffer[at] != expected) std::abort();
    }
  }
  return 0;
}
