#pragma once
// What the main window adds to the transaction rules of transaction_result.h:
// the message type of each transaction type, the lines for an answer that
// could not be read and for an automatic cancellation's outcome, the pending
// cancellations' notice, and blank trimming. Texts are ANSI.
#include <string>
#include <string_view>
#include <vector>

#include "approval/transaction_result.h"

namespace morvalen::approval {

// The message type each transaction type sends.
std::string_view MessageTypeOf(TransactionType type);

// Lines for an answer that could not be read (garbage, or cut short): that
// the outcome is unknown, and why.
std::vector<std::string> UnreadableResultLines(TransactionType type);

struct CancellationOutcome;
// Lines for what became of an automatic cancellation.
std::vector<std::string> CancellationResultLines(const CancellationOutcome& outcome);
// The main window's line about cancellations awaiting the server's
// confirmation and those set aside for a person; empty when there are none.
std::string PendingNoticeText(size_t pending, size_t set_aside = 0);

std::string TrimBlanks(std::string_view text);

}  // namespace morvalen::approval
