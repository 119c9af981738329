/*
 * Tests the update server's scenario parser and its command-line parser. The scenario tests check
 * the defaults for empty input and how program sections, file contents, script items and fault
 * rules are read. They also check which of several fault rules a request matches, how escapes
 * decode, and that malformed input fails with an error naming the problem. Each scenario test
 * feeds text through ParseScenario by way of the local Parse helper. The command-line test builds
 * an argv with the program name first and checks what ParseCommandLine accepts, rejects and fills
 * in by default.
 */
#include "scenario.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "command_line.h"

namespace morvalen::tools {
namespace {

// Reorders the arguments for the tests; base defaults to the current folder and is where file:
// contents are read from, as the payload test below shows.
std::optional<Scenario> Parse(const std::string& text, std::string& error, const std::string& base = ".") {
  return ParseScenario(text, base, error);
}

// Empty text must parse successfully, and the expected values below are what a scenario without
// any section yields.
TEST(UpdateScenarioTest, EmptyTextIsAServerWithNothingToUpdate) {
  std::string error;
  std::optional<Scenario> s = Parse("", error);
  ASSERT_TRUE(s) << error;
  EXPECT_EQ(s->device_code, "0000000001");
  EXPECT_EQ(s->update_result, "SW129");
  EXPECT_EQ(s->script_result, "SW225");
  EXPECT_EQ(s->connect_delay, 200);
  EXPECT_EQ(s->client_delay, 200);
  EXPECT_TRUE(s->programs.empty());
  // Program(6) answers even though programs is empty, so asking for an unlisted code gives an
  // entry with no files instead of failing.
  EXPECT_TRUE(s->Program(6).files.empty());
  EXPECT_EQ(s->FaultFor("R102", 6), nullptr);
}

TEST(UpdateScenarioTest, ReadsProgramsItemsAndFaults) {
  // The payload is written into a temporary folder that is then passed as base, so file2's
  // file:payload.bin is read from it; its three bytes include a NUL, so the string is built with
  // an explicit length.
  std::string folder = ::testing::TempDir() + "/scenario_test_payload";
  std::filesystem::create_directories(folder);
  std::ofstream(folder + "/payload.bin", std::ios::binary) << std::string("\0\x01\xff", 3);
  std::string error;
  // Exercises case-insensitive section, key and fault names (server, Device_Code, r103.6), a
  // zero-padded program code (06 is found by Program(6)), escapes in text: and raw values, and
  // file options after the content.
  std::optional<Scenario> s = Parse(R"(
; comment
[server]
Device_Code = "0000004711"
numbers = blanks
line_end = lf

[Program 06]
update_id = 1001
file1 = C:\Morvalen\도움.txt | 0 | text:a\x7Cb\r\n
file2 = C:\Morvalen\Zeta.ocx | 1 | file:payload.bin | usize=9 | csize=12 | corrupt
file3 = C:\Morvalen\big.bin | 0 | random:1000
item1 = ini | C:\Morvalen\x.ini | Sec | Key | a | b
item2 = delete | C:\Morvalen\old.dll
item3 = skip
item4 = type 7

[Faults]
R102 = delay 250, db-error
r103.6 = cut 3000, chunk 7, field UPDATE_COUNT=\x20\x203 , corrupt-gzip
R203.0 = raw \x02A203, block \x00, silent
)",
                                    error, folder);
  ASSERT_TRUE(s) << error;
  EXPECT_EQ(s->device_code, "0000004711");
  // numbers = blanks turns zero padding off.
  EXPECT_FALSE(s->zero_padded_numbers);
  EXPECT_EQ(s->line_end, "\n");
  const ProgramEntry& p = s->Program(6);
  ASSERT_EQ(p.files.size(), 3u);
  EXPECT_EQ(p.files[0].path, "C:\\Morvalen\\도움.txt");
  // \x7C decodes to a pipe only after the line is split on |, so an escaped pipe survives inside
  // the content.
  EXPECT_EQ(p.files[0].content, "a|b\r\n");
  EXPECT_EQ(p.files[1].register_line, "1");
  EXPECT_EQ(p.files[1].content, std::string("\0\x01\xff", 3));
  // usize and csize set the announced sizes independently of the content: 9 and 12 against a real
  // size of 3 bytes.
  EXPECT_EQ(p.files[1].announced_size, 9u);
  EXPECT_EQ(p.files[1].announced_compressed_size, 12u);
  EXPECT_TRUE(p.files[1].corrupt);
  EXPECT_EQ(p.files[2].content.size(), 1000u);
  ASSERT_EQ(p.items.size(), 4u);
  EXPECT_EQ(p.items[0].kind, ScriptItem::Kind::kIni);
  EXPECT_EQ(p.items[0].value, "a | b");  // the value keeps what follows the key
  EXPECT_EQ(p.items[1].kind, ScriptItem::Kind::kDelete);
  EXPECT_EQ(p.items[2].kind, ScriptItem::Kind::kSkip);
  // For type 7 the number is kept in type_line.
  EXPECT_EQ(p.items[3].type_line, "7");

  const Fault* general = s->FaultFor("R102", 6);
  ASSERT_NE(general, nullptr);
  EXPECT_EQ(general->delay_ms, 250);
  EXPECT_TRUE(general->db_error);
  // r103.6 applies only to program 6 and there is no general R103 rule, so the lookup for program
  // 5 below finds nothing.
  const Fault* cut = s->FaultFor("R103", 6);
  ASSERT_NE(cut, nullptr);
  EXPECT_EQ(cut->cut, 3000u);
  EXPECT_EQ(cut->chunk, 7u);
  // The escaped blanks are kept, giving two spaces before 3, while the plain space before the
  // comma is trimmed.
  EXPECT_EQ(cut->fields.at("UPDATE_COUNT"), "  3");
  EXPECT_TRUE(cut->corrupt_gzip);
  EXPECT_EQ(s->FaultFor("R103", 5), nullptr);
  const Fault* raw = s->FaultFor("R203", 0);
  ASSERT_NE(raw, nullptr);
  EXPECT_EQ(raw->raw_line,
            "\x02"
            "A203");
  // block \x00 yields a one-byte block holding NUL.
  EXPECT_EQ(raw->raw_block, std::string(1, '\0'));
  EXPECT_TRUE(raw->silent);
  // Random content is the same for the same size.
  EXPECT_EQ(Parse("[Program 1]\nfile1 = a | 0 | random:1000\n", error)->Program(1).files[0].content,
            p.files[2].content);
}

// Rules for one request type may name a program (.6), an occurrence (#2), both or neither.
TEST(UpdateScenarioTest, TheMostSpecificFaultWins) {
  std::string error;
  std::optional<Scenario> s =
      Parse("[Faults]\nR102 = delay 1\nR102.6 = delay 2\nR102#2 = delay 3\nR102.6#2 = delay 4\n", error);
  ASSERT_TRUE(s) << error;
  struct Row {
    std::optional<int> program;
    int occurrence, delay;
  };
  // Rows are program, occurrence, expected delay. Program 6 with occurrence 2 matches all four
  // rules and R102.6#2 (4) wins; program 6 with occurrence 3 has no #3 rule and gets R102.6 (2);
  // without a program, occurrence 2 gets R102#2 (3) and occurrence 0 falls back to R102 (1).
  for (const Row& row : std::vector<Row>{{5, 1, 1}, {6, 1, 2}, {5, 2, 3}, {6, 2, 4}, {std::nullopt, 2, 3},
                                         {std::nullopt, 0, 1}, {6, 3, 2}}) {
    const Fault* fault = s->FaultFor("R102", row.program, row.occurrence);
    ASSERT_NE(fault, nullptr);
    EXPECT_EQ(fault->delay_ms, row.delay) << row.program.value_or(-1) << "#" << row.occurrence;
  }
  EXPECT_EQ(s->FaultFor("R103", 6, 2), nullptr);
}

// Keeps the example file next to the sources parseable; its folder is also the base for the
// example's file: contents.
TEST(UpdateScenarioTest, TheShippedExampleIsValid) {
  std::string folder = UPDATE_SERVER_SOURCE_DIR;
  std::ifstream in(folder + "/example-scenario.ini", std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), {});
  ASSERT_FALSE(text.empty());
  std::string error;
  std::optional<Scenario> s = Parse(text, error, folder);
  ASSERT_TRUE(s) << error;
  EXPECT_EQ(s->Program(6).files.size(), 2u);
}

// Each row pairs malformed text with a fragment the error must contain, so the wording around the
// fragment may change.
TEST(UpdateScenarioTest, MistakesAreReported) {
  struct Row {
    std::string text, message_part;
  };
  // Duplicates are found after folding case and zero padding ([Server]/[server], Program 6/06,
  // R102.6/R102.06); F104 rules take only stop-reading and no program part.
  for (const Row& row : std::vector<Row>{
           {"[Servr]\n", "unknown section"},
           {"device_code = 1\n", "inside a section"},
           {"[Server]\ndevice_code = 12345678901\n", "longer than 10"},
           {"[Server]\ndevice_code = 관리\n", "printable ASCII"},
           {"[Server]\nconnect_delay = 1000000\n", "connect_delay"},
           {"[Server]\nclient_delay = -5\n", "client_delay"},
           {"[Server]\nnumbers = dots\n", "numbers"},
           {"[Server]\nupdate_result = SW129\nupdate_result = SW128\n", "given twice"},
           {"[Server]\n[server]\n", "given twice"},
           {"[Program 100]\n", "program code"},
           {"[Program x]\n", "program code"},
           {"[Program 6]\n[Program 06]\n", "given twice"},
           {"[Program 6]\nfile2 = a | 0 | text:x\n", "file1 is missing"},
           {"[Program 6]\nfile1 = a | 0\n", "PATH | REGISTER | CONTENT"},
           {"[Program 6]\nfile1 = a | 0 | base64:eA==\n", "content must start"},
           {"[Program 6]\nfile1 = a | 0 | file:does/not/exist\n", "cannot read"},
           {"[Program 6]\nfile1 = a | 0 | hex:0g\n", "hex"},
           {"[Program 6]\nfile1 = a | 0 | text:x | zip\n", "unknown file option"},
           {"[Program 6]\nfile1 = a | 0 | text:\\q\n", "bad escape"},
           {"[Program 6]\nfile1 = a | 0 | random:3000000000\n", "random"},
           {"[Program 6]\nitem1 = ini | a | b\n", "ini item"},
           {"[Program 6]\nitem1 = move | a\n", "an item is"},
           {"[Program 6]\nupdate_perm = 12\n", "longer than 1"},
           {"[Program 6]\ncolour = blue\n", "not known"},
           {"[Faults]\nR105 = close\n", "not a request type"},
           {"[Faults]\nR102x6 = close\n", "TYPE[.PROGRAM][#N]"},
           {"[Faults]\nR102#0 = close\n", "count from 1"},
           {"[Faults]\nR102#x = close\n", "occurrence"},
           {"[Faults]\nR102.6 = close\nR102.06 = silent\n", "given twice"},
           {"[Faults]\nR102.100 = close\n", "program code"},
           {"[Faults]\nR102 = explode\n", "unknown fault action"},
           {"[Faults]\nR102 = delay soon\n", "delay"},
           {"[Faults]\nR102 = chunk 0\n", "chunk"},
           {"[Faults]\nR103 = stall\n", "stall goes with"},
           {"[Faults]\nR103 = cut 5, cut-block 5\n", "exclude"},
           {"[Faults]\nR102 = field COLOUR=1\n", "no response field"},
           {"[Faults]\nR102 = raw \\x0\n", "bad escape"},
           {"[Faults]\nF104 = close\n", "only stop-reading"},
           {"[Faults]\nF104 = stop-reading, delay 5\n", "only stop-reading"},
           {"[Faults]\nF104.6 = stop-reading\n", "F104[#N]"},
       }) {
    std::string error;
    // Parsing must fail; the row's text is printed to identify which case broke.
    EXPECT_FALSE(Parse(row.text, error)) << row.text;
    EXPECT_NE(error.find(row.message_part), std::string::npos) << row.text << " gave: " << error;
  }
}

TEST(UpdateScenarioTest, EscapesDecodeOrFail) {
  EXPECT_EQ(Unescape("a\\r\\n\\t\\\\\\x02\\xfFz"), std::string("a\r\n\t\\\x02\xff"
                                                               "z"));
  for (const char* bad : {"\\", "\\x", "\\x1", "\\xg0", "\\u0041"}) EXPECT_EQ(Unescape(bad), std::nullopt) << bad;
}

// Values are rejected rather than clamped: non-numbers, ports outside 0..65535, leading spaces,
// empty values, a flag with no value, a repeated flag, a zero deadline or connection limit, an
// oversized upload limit, unknown flags and bare arguments.
TEST(UpdateServerCommandLineTest, ValuesAreCheckedStrictly) {
  struct Row {
    std::vector<const char*> args;
    bool ok;
  };
  for (const Row& row : std::vector<Row>{
           {{}, true},
           {{"--port", "0"}, true},
           {{"--port", "65535", "--deadline-ms", "1", "--max-connections", "4096"}, true},
           {{"--port", "abc"}, false},
           {{"--port", "99999999999"}, false},
           {{"--port", "70000"}, false},
           {{"--port", "-1"}, false},
           {{"--port", " 80"}, false},
           {{"--port", ""}, false},
           {{"--port"}, false},
           {{"--port", "1", "--port", "2"}, false},
           {{"--deadline-ms", "0"}, false},
           {{"--max-connections", "0"}, false},
           {{"--max-upload-bytes", "4294967297"}, false},
           {{"--scenario", ""}, false},
           {{"--verbose"}, false},
           {{"scenario.ini"}, false},
       }) {
    // argv[0] is the program name, so each row's arguments start at index 1.
    std::vector<const char*> argv{"update-server"};
    argv.insert(argv.end(), row.args.begin(), row.args.end());
    std::string error;
    std::optional<ServerOptions> options = ParseCommandLine(static_cast<int>(argv.size()), argv.data(), error);
    // Only the row's first argument is printed to tell failing rows apart.
    EXPECT_EQ(options.has_value(), row.ok) << (row.args.empty() ? "" : row.args[0]) << ": " << error;
    if (!row.ok) {
      // Every rejection must come with an explanation.
      EXPECT_FALSE(error.empty());
    }
  }
  std::string error;
  const char* argv[] = {"update-server", "--port", "0", "--record", "r.txt", "--uploads", "up"};
  std::optional<ServerOptions> options = ParseCommandLine(7, argv, error);
  ASSERT_TRUE(options);
  EXPECT_EQ(options->port, 0);
  EXPECT_EQ(options->record, "r.txt");
  EXPECT_EQ(options->uploads, "up");
  // With argc 1 only the program name is seen, so the default port applies.
  EXPECT_EQ(ParseCommandLine(1, argv, error)->port, 64211);
}

}  // namespace
}  // namespace morvalen::tools
