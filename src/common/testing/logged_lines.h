#pragma once
// Reads back the lines of a level-5 log file as (type, function, result,
// message), so tests can compare what an operation logged as a whole.
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace morvalen::common::testing {

struct LoggedLine {
  std::string type, function, result, message;
  bool operator==(const LoggedLine&) const = default;
  friend std::ostream& operator<<(std::ostream& out, const LoggedLine& line) {
    return out << "{" << line.type << ", " << line.function << ", " << line.result << ", \"" << line.message << "\"}";
  }
};

// Level-5 layout: [ version ] [ time ] [ handle ] [ type ] [ function ]
// [ result ] [ delimiter ] [ message ] ; the start header is skipped. With a
// handle only the lines written with that handle are kept.
inline std::vector<LoggedLine> ParseLoggedLines(std::string_view text, std::string_view handle = {}) {
  auto trim = [](std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return std::string(s);
  };
  std::vector<LoggedLine> lines;
  while (!text.empty()) {
    size_t end = text.find("\r\n");
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 2);
    if (line.substr(0, 2) != "[ ") continue;
    line.remove_prefix(2);
    std::vector<std::string> fields;
    for (int i = 0; i < 7; ++i) {
      size_t close = line.find(" ] [ ");
      if (close == std::string_view::npos) break;
      fields.push_back(trim(line.substr(0, close)));
      line.remove_prefix(close + 5);
    }
    if (fields.size() != 7 || line.size() < 3) continue;
    if (!handle.empty() && fields[2] != handle) continue;
    line.remove_suffix(3);  // " ] "
    lines.push_back({fields[3], fields[4], fields[5], std::string(line)});
  }
  return lines;
}

}  // namespace morvalen::common::testing
