/*
 * Pads or truncates a received line into the fixed 206-byte response buffer, then cuts that buffer
 * into one string per field by walking kResponseLayout and kResponseMembers together by index.
 */
#include "protocol/response_splitter.h"

#include <algorithm>

namespace morvalen::protocol {

TResponse_Buffer ToResponseBuffer(std::string_view line) {
  TResponse_Buffer buffer{};
  // At most buffer.size() bytes are copied, and the value-initialised rest stays zero, so a 5-byte
  // line leaves bytes 5 to 205 as NUL.
  std::copy_n(line.begin(), std::min(line.size(), buffer.size()), buffer.begin());
  return buffer;
}

TResponse_AnsiStr SplitResponse(std::string_view line) { return SplitResponse(ToResponseBuffer(line)); }

TResponse_AnsiStr SplitResponse(const TResponse_Buffer& buffer) {
  TResponse_AnsiStr fields;
  for (std::size_t i = 0; i < kResponseLayout.size(); ++i) {
    const FieldLayout& field = kResponseLayout[i];
    // Each field is copied at its full width, with padding and any zero bytes kept.
    fields.*kResponseMembers[i] = std::string(buffer.data() + field.offset, field.width);
  }
  return fields;
}

}  // namespace morvalen::protocol
