#include "platform/shell_start.h"

namespace morvalen::platform {
namespace {

// Inside quotes a run of backslashes is literal unless a quote follows it;
// before a quote (ours or the argument's) every backslash is doubled.
void AppendQuoted(std::string& out, const std::string& argument) {
  out += '"';
  size_t backslashes = 0;
  for (char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    if (c == '"') {
      out.append(backslashes * 2 + 1, '\\');
    } else {
      out.append(backslashes, '\\');
    }
    backslashes = 0;
    out += c;
  }
  out.append(backslashes * 2, '\\');
  out += '"';
}

}  // namespace

std::string QuoteArguments(std::span<const std::string> arguments) {
  std::string out;
  for (const std::string& argument : arguments) {
    if (!out.empty()) out += ' ';
    AppendQuoted(out, argument);
  }
  return out;
}

}  // namespace morvalen::platform
