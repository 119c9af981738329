/*
 * Flattens an error message to one line in two passes: line breaks and their escape sequences
 * become blanks, then pairs of blanks are halved.
 */
#include "protocol/client_info.h"

namespace morvalen::protocol {

std::string OneLineMessage(std::string_view message) {
  std::string line;
  for (std::size_t i = 0; i < message.size(); ++i) {
    char c = message[i];
    if (c == '\r' || c == '\n') {
      line += ' ';
    } else if (c == '\\' && i + 1 < message.size() && (message[i + 1] == 'r' || message[i + 1] == 'R' ||
                                                       message[i + 1] == 'n' || message[i + 1] == 'N')) {
      // The backslash and its letter both go, so the escaped text "\r\n" leaves two blanks, which
      // the second pass turns into one.
      line += ' ';
      ++i;
    } else {
      line += c;
    }
  }
  std::string single;  // every pair of blanks becomes one, in one pass
  for (std::size_t i = 0; i < line.size(); ++i) {
    single += line[i];
    // Skipping one blank per pair halves runs rather than merging them: three blanks become two,
    // and four also become two.
    if (line[i] == ' ' && i + 1 < line.size() && line[i + 1] == ' ') ++i;
  }
  return single;
}

}  // namespace morvalen::protocol
