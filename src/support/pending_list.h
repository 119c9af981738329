#pragma once
// The card terminal's pending automatic cancellations as a technician sees
// them: every line of the file, read back with the PC's own cipher library
// (date, card masked as in the log, amount, tries, state), and the removal of
// one a person has settled with the card programme, written to the day's log
// with who did it.
#include <optional>
#include <string>
#include <vector>

#include "approval/cipher_library.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/machine_lock.h"

namespace morvalen::support {

struct PendingRow {
  size_t number = 0;    // 1 = the first line of the file
  std::string date;     // "YYYYMMDD hhmmss" the cancellation was made, "-" when unreadable
  std::string card;     // masked, "-" when unreadable
  std::string amount;   // the ten digits, "-" when unreadable
  int tries = 0;
  std::string state;    // "pending", or "set aside (REASON)"
};

std::vector<PendingRow> ListPending(approval::CipherLibrary& cipher, platform::FileSystem& files,
                                    platform::MachineLocks& locks);
// The rows as the command prints them, a heading first.
std::vector<std::string> PendingTable(const std::vector<PendingRow>& rows);

struct DropResult {
  bool dropped = false;
  std::string message;  // what the command tells
};
// Removes line `number` after a person (`who`) settled it; logs it.
DropResult DropPending(approval::CipherLibrary& cipher, platform::FileSystem& files, platform::MachineLocks& locks,
                       const platform::Clock& clock, size_t number, const std::string& who);

}  // namespace morvalen::support
