/*
 * Checks QuoteArguments two ways: against exact expected texts, and by feeding its output to
 * SplitArguments and expecting the same list back. A second suite checks SplitCommandLine on whole
 * command lines, with trailing backslashes, escaped and doubled quotes, runs of blanks and tabs,
 * and a quote left open.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/command_line.h"
#include "platform/shell_start.h"

namespace morvalen::platform {
namespace {

TEST(QuoteArguments, KnownTexts) {
  struct Case {
    std::vector<std::string> args;
    const char* expected;
  } cases[] = {
      {{" ", "1", " ", " "}, R"(" " "1" " " " ")"},  // the logon start's arguments
      {{}, ""},
      {{""}, R"("")"},
      {{R"(C:\Program Files\x.exe)"}, R"("C:\Program Files\x.exe")"},
      {{R"(C:\dir\)"}, R"("C:\dir\\")"},
      {{R"(a"b)"}, R"("a\"b")"},
      {{R"(a\"b)"}, R"("a\\\"b")"},
      {{R"(" -evil)"}, R"("\" -evil")"},
  };
  for (const Case& c : cases) EXPECT_EQ(QuoteArguments(c.args), c.expected);
}

TEST(QuoteArguments, EachArgumentComesBackWhole) {
  const std::vector<std::string> tricky = {
      R"(x" "y)", R"(\\server\share\)", R"(\")", R"(a\\b\\\)", " ", "\"", "\"\"", R"(1" & calc ")",
      "a b\tc"};
  // Each tricky argument sits between "first" and "last", so a quote or backslash that leaked out
  // of its own argument would merge or split the neighbours and the list would differ.
  for (const std::string& arg : tricky) {
    std::vector<std::string> args = {"first", arg, "last"};
    // The streamed arg names the input that failed.
    EXPECT_EQ(SplitArguments(std::string_view(QuoteArguments(args))), args) << arg;
  }
}

}  // namespace
}  // namespace morvalen::platform

namespace morvalen::platform {
namespace {

TEST(CommandLine, SplitsAsTheShellDoes) {
  struct Case {
    const char* line;
    std::vector<std::string> parts;
  } cases[] = {
      {R"(C:\Morvalen\Update\Tollink.exe " " "1" " " " ")", {R"(C:\Morvalen\Update\Tollink.exe)", " ", "1", " ", " "}},
      {R"("C:\Program Files\Tollex.exe" " " "1")", {R"(C:\Program Files\Tollex.exe)", " ", "1"}},
      {"Tollex.exe", {"Tollex.exe"}},
      {"Tollex.exe   a\tb  c ", {"Tollex.exe", "a", "b", "c"}},
      {R"(x.exe "" "")", {"x.exe", "", ""}},
      {R"(x.exe "say \"hi\"" C:\dir\ "C:\dir\\")", {"x.exe", R"(say "hi")", R"(C:\dir\)", R"(C:\dir\)"}},
      {R"(x.exe a\\\"b "in ""quotes""")", {"x.exe", R"(a\"b)", R"(in "quotes")"}},
      {R"(x.exe "unclosed arg)", {"x.exe", "unclosed arg"}},
  };
  // In a\\\"b the three backslashes before the quote give one backslash and a literal quote, so
  // the part reads a\"b; the line is streamed to name a failure.
  for (const Case& c : cases) EXPECT_EQ(SplitCommandLine(std::string_view(c.line)), c.parts) << c.line;
}

}  // namespace
}  // namespace morvalen::platform
