#pragma once
// The one reading of the counts and sizes a response carries in fixed-width
// fields (UPDATE_COUNT, UPDATE_SIZE, SCRIPT_COUNT, SCRIPT_SIZE, REMARK_02 of
// A203 ...): right-aligned, blanks or zeros on the left, then digits only, read
// over the field's whole width. A sign, a trailing blank, a NUL of a short
// line or an empty field make it no number.
#include <cstdint>
#include <optional>
#include <string_view>

namespace morvalen::protocol {

// The value, or nullopt when the field is not such a number or does not fit
// into 64 bits.
std::optional<std::int64_t> AlignedNumber(std::string_view field);

}  // namespace morvalen::protocol
