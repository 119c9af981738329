/*
 * Checks AlignedNumber on hand-made fields and on fields cut from a short line by SplitResponse.
 * Leading blanks or zeros are accepted. Signs, inner or trailing blanks, NUL padding, empty fields
 * and values beyond the 64-bit maximum give nullopt.
 */
#include "protocol/response_numbers.h"

#include <gtest/gtest.h>

#include <string>

#include "protocol/response_splitter.h"

namespace morvalen::protocol {
namespace {

TEST(AlignedNumberTest, RightAlignedDigitsOnly) {
  const struct {
    std::string field;
    std::optional<std::int64_t> value;
  } cases[] = {
      {"   3", 3},
      {"0003", 3},
      {" 003", 3},
      {"0000", 0},
      {"3 ", std::nullopt},                  // trailing blank
      {"-5", std::nullopt},                  // sign
      {"  +5", std::nullopt},
      {"    ", std::nullopt},                // blank field
      {"", std::nullopt},
      {std::string("\0\0\0\0", 4), std::nullopt},  // field of a short line
      {std::string("  1\0", 4), std::nullopt},
      {"1 2", std::nullopt},
      {"00000000000000001024", 1024},
      {"99999999999999999999", std::nullopt},  // beyond 64 bits
      {" 9223372036854775807", 9223372036854775807},
  };
  // The row holding exactly the int64 maximum shows that the overflow bound is inclusive.
  for (const auto& c : cases) EXPECT_EQ(AlignedNumber(c.field), c.value) << "field [" << c.field << "]";
}

TEST(AlignedNumberTest, ShortLineLeavesCountFieldsWithoutNumber) {
  // A line cut before UPDATE_COUNT: the splitter pads with NULs.
  TResponse_AnsiStr fields = SplitResponse(std::string("\x02" "A103", 5));
  EXPECT_EQ(AlignedNumber(fields.UPDATE_COUNT), std::nullopt);
  EXPECT_EQ(AlignedNumber(fields.UPDATE_SIZE), std::nullopt);
}

}  // namespace
}  // namespace morvalen::protocol
