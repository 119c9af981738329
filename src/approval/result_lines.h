#pragma once
// What the main window adds to the transaction rules of transaction_result.h:
// the message type of each transaction type, the lines for an answer that
// could not be read, and blank trimming. Texts are ANSI.
#include <string>
#include <string_view>
#include <vector>

#include "approval/transaction_result.h"

namespace morvalen::approval {

// The message type each transaction type sends.
std::string_view MessageTypeOf(TransactionType type);

// Lines for an answer that could not be read (garbage, or cut short): the
// type's rejection header and a line that says so.
std::vector<std::string> UnreadableResultLines(TransactionType type);

std::string TrimBlanks(std::string_view text);

}  // namespace morvalen::approval
