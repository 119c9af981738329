#pragma once
// Response telegrams of the update server: 206 bytes, STX, twenty-four text
// fields, ETX. Every field is right-aligned in its width and filled on the
// left with blanks; a text longer than its field is cut to the field's width.
// Counts and sizes are written with zeros or blanks on the left.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace morvalen::tools {

// Field texts by the names of the response layout (UPDATE_COUNT, REMARK_02,
// ...); fields not named are blank. STX and ETX may be named to damage the
// frame; otherwise they are 0x02 and 0x03.
using ResponseFields = std::map<std::string, std::string, std::less<>>;

std::string BuildResponse(const ResponseFields& fields);

// The decimal digits of value, filled on the left with zeros (or blanks) to
// width; a value wider than the field keeps all its digits.
std::string PadNumber(std::uint64_t value, std::size_t width, bool zeros);

// True when the layout has a field of that name.
bool IsResponseField(std::string_view name);

// Result code of the response group of a message type ("A102", "R102" give
// "12") with an outcome digit: ResultCode("A102", '1') is "SW121".
std::string ResultCode(std::string_view message_type, char outcome);

}  // namespace morvalen::tools
