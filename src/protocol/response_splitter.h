#pragma once
// A received response line as fixed-width fields.
#include <string_view>

#include "protocol/run_records.h"

namespace morvalen::protocol {

// The line as the 206-byte raw telegram: positions the line does not reach
// hold zero bytes; bytes beyond position 206 are ignored.
TResponse_Buffer ToResponseBuffer(std::string_view line);

// One text per field of the response layout, with its padding (untrimmed).
// Any line length is accepted, as for ToResponseBuffer.
TResponse_AnsiStr SplitResponse(std::string_view line);
TResponse_AnsiStr SplitResponse(const TResponse_Buffer& buffer);

}  // namespace morvalen::protocol
