#pragma once
// The vocabulary of result codes: "C" codes the client puts into its
// requests, "S" codes the server puts into its responses. A code is the
// origin letter, "W", the second and fourth character of the message type
// and one hexadecimal outcome digit (1 success, 0 build error, F database
// error on the server side).
#include <optional>
#include <string>
#include <string_view>

namespace morvalen::protocol {

struct ResultText {
  std::string text;  // ANSI code page
  bool success = false;
};

// The text of a five-character code. The two letters are compared exactly
// ("SW" or "CW"); the three digits after them are hexadecimal in either case.
// nullopt for a code without a text.
std::optional<ResultText> LookupResultText(std::string_view code);

}  // namespace morvalen::protocol
