#pragma once
// A pending automatic cancellation read back from its wire frame: what it
// cancels (card and amount) and when it was made, for the terminal's checks
// before sending it and for the support tool's list.
#include <optional>
#include <string>
#include <string_view>

#include "approval/cipher_library.h"
#include "approval/transaction_telegram.h"
#include "platform/file_system.h"

namespace morvalen::approval {

struct CancellationFrame {
  std::string plain;  // the plain frame, as the log shows it before masking
  TransactionFields fields;
  std::string card() const;    // the 16 digits, blanks trimmed
  std::string amount() const;  // the ten digits
};

// The frame decrypted, when it is an automatic cancellation of this terminal:
// the whole layout, message type "0600", cancel kind "2" and the merchant
// number of the settings. nullopt for anything else (damaged, encrypted under
// another key, another terminal's).
std::optional<CancellationFrame> DecodeCancellation(CipherLibrary& cipher, const platform::FileSystem& files,
                                                    std::string_view wire);

// The card number of a transaction frame as the log shows it: the first eight
// and the last four digits, "****" between.
std::string MaskedCard(std::string_view plain);

}  // namespace morvalen::approval
