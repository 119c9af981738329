#pragma once
// A Windows command line split into the program and its arguments, by the
// rules the shell's splitter follows: the program name runs to the next
// quote when it starts with one, else to the first blank; then arguments are
// separated by blanks or tabs, double quotes group, 2n backslashes before a
// quote stand for n backslashes and the quote groups, 2n+1 stand for n and a
// literal quote, other backslashes are literal; inside quotes "" is a quote.
// For the wide command line of a program as for ANSI texts in tests.
#include <string>
#include <string_view>
#include <vector>

namespace morvalen::platform {

// The arguments of `text`, which holds no program name.
template <class Char>
std::vector<std::basic_string<Char>> SplitArguments(std::basic_string_view<Char> text) {
  const auto blank = [](Char c) { return c == Char(' ') || c == Char('\t'); };
  std::vector<std::basic_string<Char>> arguments;
  std::size_t i = 0;
  while (true) {
    while (i < text.size() && blank(text[i])) ++i;
    if (i >= text.size()) return arguments;
    std::basic_string<Char> argument;
    bool quoted = false;
    while (i < text.size() && (quoted || !blank(text[i]))) {
      if (text[i] == Char('\\')) {
        std::size_t backslashes = 0;
        while (i < text.size() && text[i] == Char('\\')) ++backslashes, ++i;
        const bool before_quote = i < text.size() && text[i] == Char('"');
        argument.append(before_quote ? backslashes / 2 : backslashes, Char('\\'));
        if (before_quote && backslashes % 2 == 1) argument += text[i++];
      } else if (text[i] == Char('"')) {
        if (quoted && i + 1 < text.size() && text[i + 1] == Char('"')) {
          argument += Char('"');
          i += 2;
        } else {
          quoted = !quoted;
          ++i;
        }
      } else {
        argument += text[i++];
      }
    }
    arguments.push_back(std::move(argument));
  }
}

// The program name first, then the arguments.
template <class Char>
std::vector<std::basic_string<Char>> SplitCommandLine(std::basic_string_view<Char> line) {
  std::size_t end = 0;
  std::basic_string<Char> program;
  if (!line.empty() && line[0] == Char('"')) {
    end = line.find(Char('"'), 1);
    program = line.substr(1, end == line.npos ? line.npos : end - 1);
    end = end == line.npos ? line.size() : end + 1;
  } else {
    while (end < line.size() && line[end] != Char(' ') && line[end] != Char('\t')) ++end;
    program = line.substr(0, end);
  }
  std::vector<std::basic_string<Char>> parts{std::move(program)};
  for (auto& argument : SplitArguments(line.substr(end))) parts.push_back(std::move(argument));
  return parts;
}

}  // namespace morvalen::platform
