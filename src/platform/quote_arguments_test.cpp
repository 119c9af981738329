#include <gtest/gtest.h>

#include <vector>

#include "platform/shell_start.h"

namespace morvalen::platform {
namespace {

// How the C runtime of a started program splits its command line back into
// arguments (backslashes are literal unless they precede a quote).
std::vector<std::string> SplitLikeWindows(std::string_view line) {
  std::vector<std::string> args;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && line[i] == ' ') ++i;
    if (i >= line.size()) break;
    std::string arg;
    bool quoted = false;
    for (; i < line.size() && (quoted || line[i] != ' '); ++i) {
      size_t backslashes = 0;
      while (i < line.size() && line[i] == '\\') ++backslashes, ++i;
      if (i < line.size() && line[i] == '"') {
        arg.append(backslashes / 2, '\\');
        if (backslashes % 2) {
          arg += '"';
        } else {
          quoted = !quoted;
        }
      } else {
        arg.append(backslashes, '\\');
        if (i >= line.size()) break;
        if (!quoted && line[i] == ' ') break;
        arg += line[i];
      }
    }
    args.push_back(arg);
  }
  return args;
}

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
  for (const std::string& arg : tricky) {
    std::vector<std::string> args = {"first", arg, "last"};
    EXPECT_EQ(SplitLikeWindows(QuoteArguments(args)), args) << arg;
  }
}

}  // namespace
}  // namespace morvalen::platform
