#pragma once
// The native build has no notification area: the icon record is kept in
// memory so tests can see what the terminal asked for.
#include <optional>
#include <string>

#include "platform/tray_icon.h"

namespace morvalen::platform {

class MemoryTrayIcon final : public TrayIcon {
 public:
  struct Record {
    std::uintptr_t window = 0;
    std::string tip;
    std::uintptr_t icon = 0;
  };

  bool Add(std::uintptr_t window, std::string_view tip, std::uintptr_t icon) override {
    record = Record{window, std::string(tip.substr(0, 63)), icon};
    shown = true;
    return true;
  }
  bool Remove() override {
    if (!record || !shown) return false;
    shown = false;
    return true;
  }

  std::optional<Record> record;
  bool shown = false;
};

}  // namespace morvalen::platform
