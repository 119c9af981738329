#pragma once
// The automatic cancellations whose outcome the server has not confirmed. They
// are kept in a file beside the terminal's settings until it does, so that
// neither a closed program nor a power cut loses one: one per line, oldest
// first, each the frame exactly as it goes on the wire. The frames are
// encrypted, so the file holds no card number in the clear; each has a nonce
// of its own, so no two lines are alike.
//
// A line may carry marks behind its frame, each a blank and a word:
// "tries=N", how often it reached the server without being let go, and
// "aside=REASON" once it is set aside for a person to settle: it is no longer
// sent. A line of the frame alone is one never tried, as files of earlier
// versions hold them. A line that is no wire frame at all (damaged) is kept
// as it is and never sent; the terminal marks it set aside.
//
// Every change takes the machine-wide lock of the file, reads it, and writes
// the whole file into a new file beside it and renames that over the old one:
// after a crash the file is the old one or the new one, never a part, and two
// terminals of one PC never lose each other's changes.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"
#include "platform/machine_lock.h"

namespace morvalen::approval {

inline constexpr std::string_view kPendingCancelFile = "C:\\Morvalen\\Vardo_pending_cancel.txt";
// The machine-wide lock around every change of the file and every round of
// sending its cancellations.
inline constexpr std::string_view kPendingCancelLock = "Morvalen.Vardo.PendingCancel";

// Why a line was set aside (its "aside=" word).
inline constexpr std::string_view kAsideDamaged = "damaged";          // no wire frame
inline constexpr std::string_view kAsideUndecodable = "undecodable";  // no cancellation of this terminal
inline constexpr std::string_view kAsideUnsettled = "unsettled";      // tried kMaxTries times
inline constexpr std::string_view kAsideApproved = "approved";        // its card and amount were approved since
inline constexpr int kMaxTries = 3;

struct PendingLine {
  std::string wire;   // the frame, or the damaged line as it stands
  int tries = 0;
  std::string aside;  // empty while it is sent
  bool damaged = false;  // no wire frame
  bool active() const { return aside.empty() && !damaged; }
};

class PendingCancellations {
 public:
  PendingCancellations(platform::FileSystem& files, platform::MachineLocks& locks) : files_(files), locks_(locks) {}

  // Every line, oldest first; none without the file. Empty lines are passed over.
  std::vector<PendingLine> Lines() const;
  // The frames still to send, oldest first.
  std::vector<std::string> Load() const;
  // Adds the frame behind the others. False when the file could not be
  // written; it is then as it was.
  bool Add(std::string_view wire);
  // Removes the frame; the file goes with the last line. False when the file
  // could not be written; it is then as it was.
  bool Remove(std::string_view wire);
  // Changes the line of `wire` (no change when it is not in the file).
  bool Update(std::string_view wire, const std::function<void(PendingLine&)>& change);
  // Removes the line numbered `number` (1 = the first of Lines()); the line
  // removed in `removed`. False when there is no such line or the file could
  // not be written.
  bool RemoveNumber(size_t number, PendingLine* removed);

 private:
  bool Change(const std::function<bool(std::vector<PendingLine>&)>& change);
  bool Store(const std::vector<PendingLine>& lines);

  platform::FileSystem& files_;
  platform::MachineLocks& locks_;
};

// One line of the file as it is written (without its line end).
std::string FormatPendingLine(const PendingLine& line);
PendingLine ParsePendingLine(std::string_view text);

}  // namespace morvalen::approval
