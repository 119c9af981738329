#pragma once
// The automatic cancellations whose outcome the server has not confirmed. They
// are kept in a file beside the terminal's settings until it does, so that
// neither a closed program nor a power cut loses one: one per line, oldest
// first, each the frame exactly as it goes on the wire. The frames are
// encrypted, so the file holds no card number in the clear; each has a nonce
// of its own, so no two lines are alike.
//
// Every change rewrites the whole file into a new file beside it and renames
// that over the old one: after a crash the file is the old one or the new
// one, never a part.
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace morvalen::approval {

inline constexpr std::string_view kPendingCancelFile = "C:\\Morvalen\\Vardo_pending_cancel.txt";

class PendingCancellations {
 public:
  explicit PendingCancellations(platform::FileSystem& files) : files_(files) {}

  // The pending frames, oldest first; none without the file. A line that is
  // not a wire frame (empty, or not printable ASCII) is passed over.
  std::vector<std::string> Load() const;
  // Adds the frame behind the others. False when the file could not be
  // written; it is then as it was.
  bool Add(std::string_view wire);
  // Removes the frame; the file goes with the last one. False when the file
  // could not be written; it is then as it was.
  bool Remove(std::string_view wire);

 private:
  bool Store(const std::vector<std::string>& frames);

  platform::FileSystem& files_;
};

}  // namespace morvalen::approval
