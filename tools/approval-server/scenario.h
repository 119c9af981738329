#pragma once
// What the simulated approval server knows and does, read from a scenario
// file in INI form (UTF-8; texts are handed on in the terminal's code page):
//
//   [Login]                        the one merchant that may log in
//   business_number = 1234567890
//   auth_number     = 246810
//   store_name = ...  store_number = ...  telephone = ...  address = ...
//
//   [Card 9410123456781234]        one section per card holder
//   student_name = ...  school_name = ...
//   month_support = 300000         monthly support, won
//   month_used = 0                 already used this month
//   after_school_used = 0  after_school_remain = 50000
//   entitlement1 = C01|100000|therapy area|T000000001|teacher name   (up to entitlement9)
//
//   [Faults]                       per message type, on every such request:
//   0500 = delay 11000             answer after this many milliseconds
//   0600 = split 3                 answer in this many pieces
//   0700 = garbage                 answer with bytes that are no cipher text
//   0200 = reject 51               answer with this response code
//   0500 = silent                  handle the request (an approval is booked)
//                                  but never answer; the connection stays
//                                  open until the terminal closes it
//   0500 = lose                    handle the request (an approval is booked,
//                                  a cancellation takes effect) and close the
//                                  connection without a word: the answer is lost
//   0500 = corrupt                 an answer of the right length whose cipher
//                                  text does not verify (one character changed)
//   0700 = cut 300                 only the first 300 bytes of the answer, then close
//   0200 = length 0450             these four characters in place of the
//                                  answer's length characters
//   A fault followed by "first N" applies to the first N requests of its type
//   only; later ones are answered as usual:
//   0500 = silent first 1          no answer for the first approval only
//   Faults separated by ";" follow each other: each "first N" one takes its
//   N requests, the next takes the following ones:
//   0600 = reject 91 first 1; delay 4000    refuse the first cancellation,
//                                  answer every later one after 4 seconds
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "approval/transaction_telegram.h"

namespace morvalen::tools {

struct CardHolder {
  std::string student_name, school_name;
  long month_support = 0, month_used = 0;
  long after_school_used = 0, after_school_remain = 0;
  approval::CareEntitlements entitlements{};
};

struct Fault {
  enum class Kind { kNone, kDelay, kSplit, kGarbage, kReject, kSilent, kLose, kCorrupt, kCut, kLength };
  Kind kind = Kind::kNone;
  int value = 0;           // milliseconds, pieces, bytes
  std::string code;        // response code of kReject, length characters of kLength
  int first = 0;           // applies to the first this many requests; 0: to every one
};

// The faults of one message type, in the order they take their requests.
using FaultSequence = std::vector<Fault>;

struct Scenario {
  std::string business_number, auth_number;
  std::string store_name, store_number, telephone, address;
  std::map<std::string, CardHolder> cards;  // by card number
  std::map<std::string, FaultSequence> faults;  // by message type
};

// nullopt with a message in `error` when the text cannot be used.
std::optional<Scenario> ParseScenario(std::string_view utf8_text, std::string& error);

}  // namespace morvalen::tools
