#pragma once
// Notification-area icon port. The adapter keeps the record of the icon it
// last added, so Remove needs no arguments.
#include <cstdint>
#include <string_view>

namespace morvalen::platform {

class TrayIcon {
 public:
  virtual ~TrayIcon() = default;
  // Fills the icon record for `window` (tip in the ANSI code page, cut to 63
  // bytes) and adds the icon; adding it again refreshes the record. The
  // window and icon are OS handles passed as integers.
  virtual bool Add(std::uintptr_t window, std::string_view tip, std::uintptr_t icon) = 0;
  // Removes the icon described by the stored record; false when none was added
  // or the shell refuses.
  virtual bool Remove() = 0;
};

}  // namespace morvalen::platform
