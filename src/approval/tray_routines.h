#pragma once
// The terminal's tray routines over the tray icon port. The main window passes
// its own handle, the tip "바르도" and its icon; the adapter keeps the record.
#include <cstdint>
#include <string_view>

#include "platform/tray_icon.h"

namespace morvalen::approval {

inline bool TrayIconAdd(platform::TrayIcon& tray, std::uintptr_t window, std::string_view tip,
                        std::uintptr_t icon) {
  return tray.Add(window, tip, icon);
}
inline bool TrayIconRemove(platform::TrayIcon& tray) { return tray.Remove(); }

}  // namespace morvalen::approval
