/*
 * Lists the pending-cancellation store's lines as printable rows and removes one line by its
 * number. ListPending numbers the lines from 1 in file order and builds each row through Row,
 * which decodes the line's wire frame with the given cipher library. PendingTable pads those rows
 * into fixed-width columns under a heading. DropPending removes the line through the store first,
 * then describes the removed line with the same Row, so the log note and the reply show what was
 * taken out.
 */
#include "support/pending_list.h"

#include <cstdio>

#include "approval/cancellation_frame.h"
#include "approval/pending_cancellations.h"
#include "approval/telegram_log.h"

namespace morvalen::support {
namespace {

PendingRow Row(approval::CipherLibrary& cipher, const platform::FileSystem& files, const approval::PendingLine& line,
               size_t number) {
  // Only a line that is not active shows this reason; one set aside with no reason recorded names
  // kAsideDamaged instead of empty brackets.
  const std::string why = line.aside.empty() ? std::string(approval::kAsideDamaged) : line.aside;
  PendingRow row{number, "-", "-", "-", line.tries, line.active() ? "pending" : "set aside (" + why + ")"};
  // A line that does not decode keeps "-" for date, card and amount and is still listed.
  if (std::optional<approval::CancellationFrame> frame = approval::DecodeCancellation(cipher, files, line.wire)) {
    row.date = frame->fields.SendDate + " " + frame->fields.SendTime;
    row.card = approval::MaskedCard(frame->plain);
    row.amount = frame->amount();
  }
  return row;
}

std::string Cell(std::string text, size_t width) {
  // Pads on the right only; a longer text is kept whole, so it shifts the rest of its row instead
  // of being cut.
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

std::string Describe(const PendingRow& row) {
  return "card " + row.card + ", amount " + row.amount + ", made " + row.date + ", tries " +
         std::to_string(row.tries) + ", " + row.state;
}

}  // namespace

std::vector<PendingRow> ListPending(approval::CipherLibrary& cipher, platform::FileSystem& files,
                                    platform::MachineLocks& locks) {
  std::vector<PendingRow> rows;
  size_t number = 0;
  // The increment comes before the call, so the first line is 1, the same numbering DropPending
  // takes.
  for (const approval::PendingLine& line : approval::PendingCancellations(files, locks).Lines())
    rows.push_back(Row(cipher, files, line, ++number));
  return rows;
}

std::vector<std::string> PendingTable(const std::vector<PendingRow>& rows) {
  std::vector<std::string> lines{Cell("N", 4) + Cell("made", 17) + Cell("card", 18) + Cell("amount", 12) +
                                 Cell("tries", 7) + "state"};
  for (const PendingRow& row : rows) {
    lines.push_back(Cell(std::to_string(row.number), 4) + Cell(row.date, 17) + Cell(row.card, 18) +
                    Cell(row.amount, 12) + Cell(std::to_string(row.tries), 7) + row.state);
  }
  return lines;
}

DropResult DropPending(approval::CipherLibrary& cipher, platform::FileSystem& files, platform::MachineLocks& locks,
                       const platform::Clock& clock, size_t number, const std::string& who) {
  approval::PendingCancellations store(files, locks);
  approval::PendingLine removed;
  if (!store.RemoveNumber(number, &removed)) {
    // The lines are read again only to tell the causes apart: 0 or a number past the count means
    // no such line, anything else is reported as a write failure.
    std::vector<approval::PendingLine> lines = store.Lines();
    if (number == 0 || number > lines.size())
      return {false, "there is no line " + std::to_string(number) + " (" + std::to_string(lines.size()) + " lines)"};
    return {false, "the file could not be written (is the terminal sending its cancellations?); nothing was removed"};
  }
  // The row takes the number that was asked for, since the removed line no longer has a place in
  // the file.
  std::string what = Describe(Row(cipher, files, removed, number));
  approval::LogNote(files, clock, approval::kAttentionPrefix,
                    "pending automatic cancellation " + std::to_string(number) + " dropped by " + who + ": " + what);
  return {true, "dropped line " + std::to_string(number) + ": " + what};
}

}  // namespace morvalen::support
