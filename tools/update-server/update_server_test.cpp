/*
 * Tests of the simulated update server: which lines ParseRequest accepts, the exact response lines
 * Respond builds, the file and item blocks after A103 and A203, and how client outcomes and
 * scenario faults change the answer or, through BytesToSend, cut it short. Each test parses
 * scenario text into a server, sends a telegram built by the test support, flattens the answer's
 * bytes and checks fields of the response line at fixed offsets and the block after the first line
 * feed.
 */
#include "update_server.h"

#include <gtest/gtest.h>

#include "protocol/stream_compression.h"
#include "quiet_log_port.h"
#include "response_builder.h"
#include "test_support.h"

namespace morvalen::tools {
namespace {

using testing::Gunzip;
using testing::RequestTelegram;
using testing::RequestValues;

// Program 6 with two update files of 3 bytes each (total 6, count 2) and one script item of each
// kind, so the A102, A103, A202 and A203 tests share one scenario.
constexpr const char* kProgram6 = R"(
[Program 6]
update_id = 1001
update_perm = 1
main_name = vardo2.exe
reexecute = 1
get_code = 0100
connect_delay = 1500
client_delay = 3000
file1 = C:\Morvalen\vardo2.exe | 0 | text:abc
file2 = C:\Morvalen\Zeta.ocx | 1 | hex:000102
script_id = 2001
script_type = 1
script_perm = 1
item1 = ini | C:\Morvalen\Vardo_setting.ini | Server | Port | 9100
item2 = file | C:\Morvalen\vardo2.exe | text:xyz
item3 = delete | C:\Morvalen\old.dll
item4 = skip
item5 = type 7
)";

// A parse failure fails the test with the parser's message, but an empty scenario is still
// returned so the caller can go on without crashing.
Scenario Parse(const std::string& text) {
  std::string error;
  std::optional<Scenario> s = ParseScenario(text, ".", error);
  EXPECT_TRUE(s) << error;
  return s.value_or(Scenario{});
}

std::string Blanks(std::size_t n) { return std::string(n, ' '); }

// The answer's response line (206 bytes and CR LF) and what follows it.
struct Split {
  std::string line, block;
};
// The CR appended here checks that ParseRequest drops a CR before the line end. If the flattened
// answer has no line feed, npos + 1 wraps to 0, so the line comes out empty and the whole answer
// lands in the block.
Split Answered(const UpdateServer& server, const std::string& telegram) {
  std::optional<Request> request = ParseRequest(telegram + "\r");
  EXPECT_TRUE(request);
  if (!request) return {};
  std::string all = server.Respond(*request).bytes.Flatten();
  std::size_t lf = all.find('\n');
  return {all.substr(0, lf + 1), all.substr(lf + 1)};
}

TEST(UpdateServerTest, UpdateInformationIsByteExact) {
  UpdateServer server(Parse(kProgram6));
  // The whole 206-byte line of fields plus CR LF; apart from the scenario's values (update id,
  // file count, size 6, delays 1500/3000, main name, re-execute flag, get_code), the fields echo
  // the request telegram's defaults.
  std::string expected = std::string("\x02") + "A102" + "1234567890" + "0000000001" + "    6" + Blanks(13) + "1.0.0.7" +
                         "SW121" + Blanks(8) + "1001" + " " + " " + "1" + " " + "0002" + "00000000000000000006" +
                         Blanks(12) + Blanks(4) + Blanks(4) + Blanks(8) + "001500003000" + "2208112345" + Blanks(10) +
                         "vardo2.exe" + Blanks(19) + "1" + Blanks(16) + "0100" + "\x03" + "\r\n";
  Split a = Answered(server, RequestTelegram("R102"));
  EXPECT_EQ(a.line, expected);
  EXPECT_EQ(a.line.size(), 208u);
  EXPECT_EQ(a.block, "");
}

// The A103 line carries the file count (offset 71) and total size (offset 75) that the block after
// it must add up to.
TEST(UpdateServerTest, FileBlockFollowsTheDownloadAnswer) {
  UpdateServer server(Parse(kProgram6));
  RequestValues v;
  v.type = "R103";
  v.update_id = "1001";
  Split a = Answered(server, RequestTelegram(v));
  EXPECT_EQ(a.line.substr(1, 4), "A103");
  EXPECT_EQ(a.line.substr(50, 5), "SW131");
  EXPECT_EQ(a.line.substr(55, 12), Blanks(8) + "1001");
  EXPECT_EQ(a.line.substr(71, 4), "0002");
  EXPECT_EQ(a.line.substr(75, 20), "00000000000000000006");

  // Path, register, size and compressed-size lines, then the gzip bytes.
  std::string block = a.block;
  // The first file's head: its encoded path line, register 0 and size 3 for "abc". The compressed
  // size on the next line says how many gzip bytes follow before the second file begins.
  std::string head1 = "QzpcTW9ydmFsZW5cdmFyZG8yLmV4ZQ==\r\n0\r\n3\r\n";
  ASSERT_EQ(block.rfind(head1, 0), 0u) << block;
  block.erase(0, head1.size());
  std::size_t size1 = std::stoul(block.substr(0, block.find("\r\n")));
  block.erase(0, block.find("\r\n") + 2);
  EXPECT_EQ(Gunzip(block.substr(0, size1)), "abc");
  block.erase(0, size1);
  std::string head2 = "QzpcTW9ydmFsZW5cWmV0YS5vY3g=\r\n1\r\n3\r\n";
  ASSERT_EQ(block.rfind(head2, 0), 0u) << block;
  block.erase(0, head2.size());
  std::size_t size2 = std::stoul(block.substr(0, block.find("\r\n")));
  block.erase(0, block.find("\r\n") + 2);
  // The second file's gzip bytes run to the end of the block, so nothing follows the last file.
  EXPECT_EQ(block.size(), size2);
  EXPECT_EQ(Gunzip(block), std::string("\x00\x01\x02", 3));
}

TEST(UpdateServerTest, ScriptBlockCarriesEveryItemKind) {
  UpdateServer server(Parse(kProgram6));
  Split info = Answered(server, RequestTelegram("R202"));
  EXPECT_EQ(info.line.substr(50, 5), "SW221");
  EXPECT_EQ(info.line.substr(95, 12), Blanks(8) + "2001");
  EXPECT_EQ(info.line.substr(107, 4), "1 1 ");  // SCRIPT_TYPE, RUN, PERM, MODE
  EXPECT_EQ(info.line.substr(145, 20), Blanks(10) + "vardo2.exe");

  Split a = Answered(server, RequestTelegram("R203"));
  EXPECT_EQ(a.line.substr(1, 4), "A203");
  // Five items, but only three are counted as files; the total size is 3 because only the "file"
  // item carries data ("xyz").
  EXPECT_EQ(a.line.substr(165, 20), "00000000000000000005");  // items
  EXPECT_EQ(a.line.substr(111, 4), "0003");                   // file, deletion and "E" item
  EXPECT_EQ(a.line.substr(115, 20), "00000000000000000003");  // bytes of the one file with data

  // The INI item has no size or gzip data, so the file item follows it directly. The tail is what
  // follows the file item's gzip bytes: the deletion order and then the two remaining items.
  std::string ini = "0\r\nQzpcTW9ydmFsZW5cVmFyZG9fc2V0dGluZy5pbmk=\r\nU2VydmVy\r\nUG9ydA==\r\nOTEwMA==\r\n";
  std::string file = "1\r\nQzpcTW9ydmFsZW5cdmFyZG8yLmV4ZQ==\r\n3\r\n";
  std::string tail = "1\r\nKERFTClDOlxNb3J2YWxlblxvbGQuZGxs\r\n1\r\nRQ==\r\n7\r\n";
  std::string block = a.block;
  ASSERT_EQ(block.rfind(ini + file, 0), 0u) << block;
  block.erase(0, ini.size() + file.size());
  std::size_t size = std::stoul(block.substr(0, block.find("\r\n")));
  block.erase(0, block.find("\r\n") + 2);
  EXPECT_EQ(Gunzip(block.substr(0, size)), "xyz");
  EXPECT_EQ(block.substr(size), tail);
}

TEST(UpdateServerTest, NothingToUpdateWithoutAScenario) {
  // An empty scenario has no program, so each request gets the result its group uses when there is
  // nothing to update, and no block.
  UpdateServer server{Scenario{}};
  struct Row {
    std::string request, type, result;
  };
  for (const Row& row : std::vector<Row>{{"R101", "A101", "SW111"},
                                         {"R102", "A102", "SW129"},
                                         {"R104", "A104", "SW141"},
                                         {"R202", "A202", "SW225"},
                                         {"R204", "A204", "SW241"},
                                         {"R301", "A301", "SW311"}}) {
    Split a = Answered(server, RequestTelegram(row.request));
    EXPECT_EQ(a.line.substr(1, 4), row.type) << row.request;
    EXPECT_EQ(a.line.substr(50, 5), row.result) << row.request;
    EXPECT_EQ(a.block, "") << row.request;
  }
  // An R101 with a blank program code still gets the device code.
  Split device = Answered(server, RequestTelegram("R101", ""));
  EXPECT_EQ(device.line.substr(15, 10), "0000000001");
  // The delays the clients take when none is given, so nothing changes there.
  EXPECT_EQ(Answered(server, RequestTelegram("R102")).line.substr(115, 20), Blanks(8) + "000200000200");
}

TEST(UpdateServerTest, ClientOutcomesSteerTheAnswer) {
  UpdateServer server(Parse(kProgram6));
  struct Row {
    std::string type, client_code, result;
    bool block;
  };
  for (const Row& row : std::vector<Row>{{"R102", "CW120", "SW120", false},  // telegram the client could not build
                                         {"R103", "CW130", "SW130", false},
                                         {"R102", "CW126", "SW12A", false},  // information only
                                         {"R301", "CW31A", "SW311", false},  // end after a client error
                                         {"R103", "CW131", "SW131", true}}) {
    RequestValues v;
    v.type = row.type;
    v.result_code = row.client_code;
    Split a = Answered(server, RequestTelegram(v));
    EXPECT_EQ(a.line.substr(50, 5), row.result) << row.client_code;
    EXPECT_EQ(!a.block.empty(), row.block) << row.client_code;
  }
}

TEST(UpdateServerTest, FaultsChangeTheContentOfTheAnswer) {
  struct Row {
    std::string request, fault;
    std::size_t offset, width;  // field of the response line to look at
    std::string expected;
  };
  // Each row names the field of the response line that the fault rewrites. Example: "field
  // UPDATE_COUNT=3\x20" gives the value "3 ", which lands right-aligned in the 4-byte field as "
  // 3 ". An empty value blanks the whole 20-byte field.
  for (const Row& row : std::vector<Row>{
           {"R102", "db-error", 50, 5, "SW12F"},
           {"R204", "db-error", 50, 5, "SW24F"},
           {"R102", "type A104", 1, 4, "A104"},
           {"R104", "result SW14F", 50, 5, "SW14F"},
           {"R103", "count 9, size 77", 71, 24, "000900000000000000000077"},
           {"R203", "items 2, count 1", 111, 4, "0001"},
           {"R203", "items 2", 165, 20, "00000000000000000002"},
           {"R103", "field UPDATE_COUNT=3\\x20", 71, 4, "  3 "},
           {"R102", "field SCRIPT_SIZE=", 115, 20, Blanks(20)},
           {"R101", "field ETX=X", 205, 1, "X"},
       }) {
    // Faults are part of the scenario, so each row needs a server of its own.
    UpdateServer server(Parse(std::string(kProgram6) + "[Faults]\n" + row.request + " = " + row.fault + "\n"));
    Split a = Answered(server, RequestTelegram(row.request));
    EXPECT_EQ(a.line.substr(row.offset, row.width), row.expected) << row.request << " " << row.fault;
    // Content faults never change the line's length: it stays 206 bytes plus CR LF.
    EXPECT_EQ(a.line.size(), 208u) << row.fault;
  }
}

// A cut between two items of a block: what goes out ends exactly where an
// item of the block ends.
TEST(UpdateServerTest, CutAfterAnItemEndsWhereThatItemEnds) {
  // Truncating the flattened answer to BytesToSend gives the bytes a connection would send,
  // without needing a connection.
  auto respond = [](const std::string& faults, const std::string& type) {
    const UpdateServer server(Parse(std::string(kProgram6) + "[Faults]\n" + faults + "\n"));
    std::optional<Request> request = ParseRequest(RequestTelegram(type) + "\r");
    EXPECT_TRUE(request);
    if (!request) return std::string();
    const Answer answer = server.Respond(*request);
    return answer.bytes.Flatten().substr(0, answer.BytesToSend());
  };
  const std::string all = respond("", "R103");
  // The response line, then the first file: path, register and size lines and its gzip bytes.
  const std::size_t line_end = all.find('\n') + 1;
  // After the response line, each file has four lines: path, register, size and compressed size.
  // When the loop ends, csize_line is the start of the fourth line and at is just past it, so the
  // first file ends after that many gzip bytes.
  std::size_t at = line_end, csize_line = 0;
  for (int i = 0; i < 4; ++i) {
    csize_line = at;
    at = all.find('\n', at) + 1;
  }
  const std::size_t first_file_end = at + std::stoul(all.substr(csize_line, at - csize_line));
  struct Row {
    std::string fault;
    std::size_t expected;
  };
  // With two files: 0 keeps only the response line, 1 ends after the first file, and 2 or any
  // higher number sends everything. A further fault in the same entry ("stall") does not change
  // the bytes.
  for (const Row& row : std::vector<Row>{
           {"R103 = cut-after-item 0", line_end},
           {"R103 = cut-after-item 1", first_file_end},
           {"R103 = cut-after-item 2", all.size()},
           {"R103 = cut-after-item 9, stall", all.size()},
       }) {
    EXPECT_EQ(respond(row.fault, "R103"), all.substr(0, row.expected)) << row.fault;
  }
  // A script block cut after its third item (an INI item, a file, a deletion order).
  const std::string script = respond("R203 = cut-after-item 3", "R203");
  // The third item is the deletion order, so a cut after it ends with that item's lines.
  EXPECT_TRUE(script.ends_with("1\r\nKERFTClDOlxNb3J2YWxlblxvbGQuZGxs\r\n")) << script;
}

TEST(UpdateServerTest, RawLineAndBlockReplaceWhatIsSent) {
  // The raw text replaces the response line and the block fault replaces the data block; Answered
  // splits them at the first line feed.
  UpdateServer server(Parse(std::string(kProgram6) + "[Faults]\nR103 = raw \\x02A103 short, block 1\\r\\n"));
  Split a = Answered(server, RequestTelegram("R103"));
  EXPECT_EQ(a.line,
            "\x02"
            "A103 short\r\n");
  EXPECT_EQ(a.block, "1\r\n");
}

TEST(UpdateServerTest, CorruptGzipDecodesToNothing) {
  // "R203.6" applies only to program 6's R203, as the last check shows.
  UpdateServer server(Parse(std::string(kProgram6) + "[Faults]\nR203.6 = corrupt-gzip\n"));
  Split a = Answered(server, RequestTelegram("R203"));
  std::size_t at = a.block.find("QzpcTW9ydmFsZW5cdmFyZG8yLmV4ZQ==\r\n3\r\n");
  ASSERT_NE(at, std::string::npos);
  std::string rest = a.block.substr(at + 38);
  std::size_t size = std::stoul(rest.substr(0, rest.find("\r\n")));
  std::string gz = rest.substr(rest.find("\r\n") + 2, size);
  EXPECT_EQ(Gunzip(gz), std::nullopt);
  // The same program's update files are untouched by a fault of R203.
  EXPECT_NE(Answered(server, RequestTelegram("R103")).block.find("\x1f\x8b"), std::string::npos);
}

// A body damaged on the way: whole, of the right length, but not what its
// trailer states.
TEST(UpdateServerTest, DamagedFileDecodesToDataItsTrailerDoesNotMatch) {
  // "damaged" keeps the gzip body whole and of the right length, but its trailer no longer matches
  // the data.
  UpdateServer server(Parse("[Program 6]\nupdate_id = 1\nfile1 = C:\\a.dll | 0 | random:5000 | damaged\n"));
  Split a = Answered(server, RequestTelegram("R103"));
  const std::string sizes = "5000\r\n";
  const std::size_t at = a.block.find(sizes);
  ASSERT_NE(at, std::string::npos) << a.block.substr(0, 80);
  std::string rest = a.block.substr(at + sizes.size());
  const std::string gz = rest.substr(rest.find("\r\n") + 2);
  EXPECT_EQ(Gunzip(gz), std::nullopt) << "a reader that checks the trailer refuses it";
  QuietLogPort log;
  protocol::MemoryStream in{gz, 0}, out;
  // The decoder writes every byte before it checks the trailer, so it returns false with all 5000
  // bytes already in out.
  EXPECT_FALSE(protocol::IdDeCompressStream(log, 0, "a.dll", in, out, 0));
  EXPECT_EQ(out.Size(), 5000u) << "everything decodes";
}

TEST(UpdateServerTest, AnnouncedFileSizesMayLie) {
  // usize and csize override only the announced size lines; the bytes sent are still the real gzip
  // of "abcd".
  UpdateServer server(Parse("[Program 3]\nfile1 = C:\\a | 0 | text:abcd | usize=5 | csize=1000000000000000\n"));
  Split a = Answered(server, RequestTelegram("R103", "3"));
  // The head runs up to the first 0x1f, which is the gzip header byte.
  EXPECT_EQ(a.block.substr(0, a.block.find("\x1f")), "QzpcYQ==\r\n0\r\n5\r\n1000000000000000\r\n");
  // The total on the response line is computed from the real data, not from the announced sizes.
  EXPECT_EQ(a.line.substr(75, 20), "00000000000000000004");  // the total stays true
}

TEST(UpdateServerTest, BlankPaddedNumbersAndBareLineFeeds) {
  // With bare LF line ends the line is one byte shorter, and numbers are padded with blanks
  // instead of zeros.
  UpdateServer server(Parse(std::string("[Server]\nnumbers = blanks\nline_end = lf\n") + kProgram6));
  Split a = Answered(server, RequestTelegram("R103"));
  EXPECT_EQ(a.line.size(), 207u);
  EXPECT_EQ(a.line.back(), '\n');
  EXPECT_EQ(a.line.substr(71, 24), "   2" + Blanks(19) + "6");
  EXPECT_EQ(a.block.rfind("QzpcTW9ydmFsZW5cdmFyZG8yLmV4ZQ==\n0\n3\n", 0), 0u);
}

TEST(UpdateServerTest, ProgramSpecificFaultWinsOverTheGeneralOne) {
  // Program 5 has only the general R102 fault and gets SW127. Program 6 has its own entry, which
  // replaces the general one and makes the answer the ServerFull line.
  UpdateServer server(Parse("[Faults]\nR102 = result SW127\nR102.6 = server-full\n"));
  EXPECT_EQ(Answered(server, RequestTelegram("R102", "5")).line.substr(50, 5), "SW127");
  EXPECT_EQ(Answered(server, RequestTelegram("R102", "6")).line, "\x02ServerFull\x03\r\n");
}

TEST(UpdateServerTest, OnlyRequestTelegramsAreRequests) {
  std::string good = RequestTelegram("R104");
  struct Row {
    std::string line;
    bool accepted;
  };
  std::string no_etx = good;
  // Byte 149 is the last of the 150, where the ETX would be.
  no_etx[149] = 'x';
  // Lines that are too short or too long, that do not start with STX, or whose type is unknown or
  // an answer type are refused.
  for (const Row& row : std::vector<Row>{{good, true},
                                         {good + "\r", true},
                                         {no_etx, true},  // a build-error telegram loses its ETX
                                         {good.substr(0, 149), false},
                                         {good + "x", false},
                                         {"x" + good.substr(1), false},
                                         {RequestTelegram("R105"), false},
                                         {RequestTelegram("A102"), false},
                                         {"", false}}) {
    EXPECT_EQ(ParseRequest(row.line).has_value(), row.accepted) << row.line;
  }
  EXPECT_EQ(ParseRequest(RequestTelegram("R102", "12"))->program_code, 12);
  // A blank program code field gives no number.
  EXPECT_EQ(ParseRequest(RequestTelegram("R101", ""))->program_code, std::nullopt);
}

}  // namespace
}  // namespace morvalen::tools
