#pragma once
// The rules of the card-reader window and of the card information inquiry's
// answer: which reader text is a card, what the main window shows and keeps
// of an accepted or rejected answer. Texts are ANSI bytes.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "approval/transaction_telegram.h"

namespace morvalen::approval {

// What the reader typed up to the track separator "=" or Enter: the card
// number (its first 16 bytes), or nullopt when they are not 16 digits. The
// reader types digits only, so letters or a short text are a misread and are
// never sent.
std::optional<std::string> CardNumberFromReader(std::string_view typed);
// The message for a reader text that is no card.
std::string BadCardMessage();

struct CardInquiryOutcome {
  bool accepted = false;
  std::vector<std::string> lines;  // for the result list
  CareEntitlements entries{};      // all nine, blank ones included (accepted only)
  std::string teacher;             // teacher name of entry 1
  std::string amount;              // monthly amount of entry 1, "#,##0"
};

// The answer's fields and its appendix as read from the frame.
CardInquiryOutcome ReadCardInquiryOutcome(const TransactionFields& response, const CareEntitlements& entries);

}  // namespace morvalen::approval
