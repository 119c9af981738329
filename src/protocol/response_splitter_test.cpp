/*
 * Tests the splitter in two ways. A hand-built A102 answer checks that field texts keep their
 * padding. Lines of many lengths and byte values then have every field byte compared with the
 * line, or with zero where the line ends.
 */
#include "protocol/response_splitter.h"

#include <gtest/gtest.h>

#include <string>

namespace morvalen::protocol {
namespace {

// An A102 answer as the server sends it.
std::string A102Line() {
  // The pieces are concatenated in wire order, and their widths have to add up to 206.
  std::string line = std::string("\x02") + "A102" + "1234567890" + "0000000001" + "    5" +
                     std::string(13, ' ') + "1.0.0.7" + "SW121" + "         U77" + "1" + "1" + "1" + "0" +
                     "   3" + std::string(15, ' ') + "12345" + std::string(12, ' ') + "2" + "0" + "1" + "0" +
                     "   0" + "000300000500" + std::string(8, ' ') + "1234567890" + "Mozala.exe" +
                     std::string(10, ' ') + std::string(19, ' ') + "1" + std::string(16, ' ') + "0100" + "\x03";
  return line;
}

TEST(ResponseSplitterTest, FieldsOfAnAnswerWithTheirPadding) {
  std::string line = A102Line();
  // If any piece had the wrong width, every later offset would shift, so the field checks below
  // would all fail together; this assertion stops the test early.
  ASSERT_EQ(line.size(), 206u);
  TResponse_AnsiStr fields = SplitResponse(line);
  EXPECT_EQ(fields.STX, "\x02");
  EXPECT_EQ(fields.MSG_TYPE, "A102");
  EXPECT_EQ(fields.PROGRAM_CODE, "    5");
  EXPECT_EQ(fields.RESULT_CODE, "SW121");
  EXPECT_EQ(fields.UPDATE_ID, "         U77");
  EXPECT_EQ(fields.UPDATE_PERM, "1");
  EXPECT_EQ(fields.UPDATE_MODE, "0");
  EXPECT_EQ(fields.UPDATE_COUNT, "   3");
  EXPECT_EQ(fields.UPDATE_SIZE, std::string(15, ' ') + "12345");
  EXPECT_EQ(fields.SCRIPT_TYPE, "2");
  EXPECT_EQ(fields.SCRIPT_SIZE, "000300000500" + std::string(8, ' '));
  EXPECT_EQ(fields.BUSINESS_NO, "1234567890");
  EXPECT_EQ(fields.REMARK_01, "Mozala.exe" + std::string(10, ' '));
  EXPECT_EQ(fields.REMARK_02, std::string(19, ' ') + "1");
  EXPECT_EQ(fields.REMARK_03, std::string(16, ' ') + "0100");
  EXPECT_EQ(fields.ETX, "\x03");
}

// Lines of any length split into fields of exactly their widths: missing
// positions are zero bytes and anything beyond 206 bytes is ignored.
TEST(ResponseSplitterTest, AnyLineLength) {
  std::string base = A102Line();
  std::string with_nul = base;
  // A NUL at position 20 has to be copied like any other byte and must not end the copy.
  with_nul[20] = '\0';
  // This line is 154 bytes and ends in bytes above 0x7F, so high bytes have to come through
  // unchanged and positions 154 to 205 have to read as zero.
  std::string non_ascii = base.substr(0, 150) + "\xb0\xa1\xff\x80";
  struct Case {
    const char* name;
    std::string line;
  } cases[] = {
      {"empty", ""},
      {"one byte", "\x02"},
      {"205 bytes", base.substr(0, 205)},
      {"207 bytes", base + "Z"},
      {"10,000 bytes", base + std::string(10000 - 206, 'x')},
      {"NUL inside", with_nul},
      {"non-ASCII, short", non_ascii},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The buffer and the split fields are both compared with the same expected byte.
    TResponse_Buffer buffer = ToResponseBuffer(c.line);
    TResponse_AnsiStr fields = SplitResponse(c.line);
    for (std::size_t i = 0; i < kResponseLayout.size(); ++i) {
      const FieldLayout& field = kResponseLayout[i];
      const std::string& value = fields.*kResponseMembers[i];
      // The width is checked before the byte loop, so value[k] stays in range.
      ASSERT_EQ(value.size(), field.width) << field.name;
      for (std::size_t k = 0; k < field.width; ++k) {
        std::size_t at = field.offset + k;
        // The line's byte where the line reaches, otherwise zero; for the 207-byte and 10,000-byte
        // cases nothing at position 206 or beyond is ever compared.
        char expected = at < c.line.size() ? c.line[at] : '\0';
        ASSERT_EQ(value[k], expected) << field.name << " byte " << k;
        ASSERT_EQ(buffer[at], expected);
      }
    }
  }
}

}  // namespace
}  // namespace morvalen::protocol
