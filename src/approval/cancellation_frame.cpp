/*
 * Reads a pending line back from its wire frame: the frame is reassembled, decrypted and accepted
 * only as this terminal's automatic cancellation, then card and amount are read from its fields
 * for the checks before sending.
 */
#include "approval/cancellation_frame.h"

#include "approval/cipher_calls.h"
#include "approval/result_lines.h"
#include "approval/telegram_frame.h"
#include "approval/telegram_log.h"
#include "approval/terminal_settings.h"
#include "common/ansi_text.h"

namespace morvalen::approval {

using common::AnsiLeft;

// Only the first 16 bytes of the card field count, blanks trimmed.
std::string CancellationFrame::card() const { return TrimBlanks(AnsiLeft(fields.CardData, 16)); }
std::string CancellationFrame::amount() const { return fields.Amount; }

std::optional<CancellationFrame> DecodeCancellation(CipherLibrary& cipher, const platform::FileSystem& files,
                                                    std::string_view wire) {
  WireFrameAssembler frame;
  frame.Feed(wire);
  if (frame.full()) return std::nullopt;
  std::optional<DecryptedFrame> plain = DecryptFrameMarked(cipher, frame.CipherText());
  // A library that writes no NUL loses the frame's blank tail; the rest is whole.
  if (!plain || (!plain->open_ended && !IsWholeTransactionResponse(plain->text))) return std::nullopt;
  TransactionFields fields = ReadTransactionResponse(plain->text);
  const std::string merchant = TrimBlanks(GetIniValue(files, kStoreSection, kStoreNumberKey, kSettingsFile));
  // Both merchant numbers are trimmed, so padding alone never refuses a line.
  if (fields.MsgType != "0600" || fields.CancelKind != "2" || TrimBlanks(fields.MerchantNo) != merchant)
    return std::nullopt;
  return CancellationFrame{std::move(plain->text), std::move(fields)};
}

std::string MaskedCard(std::string_view plain) {
  std::string masked = MaskTelegramForLog(plain, Exchange::kTransaction, Direction::kRequest);
  // The card is read from the already masked telegram, so the clear number never reaches the text.
  return TrimBlanks(AnsiLeft(ReadTransactionField(masked, &TransactionFields::CardData), 16));
}

}  // namespace morvalen::approval
