#pragma once
// The update programs' care of the launcher and of the logon start: the
// first-use question (UpdateInitialSet), the logon start registration
// (UpdateStartSet), the move away from the old service client with the
// launcher's desktop shortcut (UpdateSystemChange), and the swap of a
// delivered new launcher (TollinkChange): by Tollex when it ends, by Tollink
// before it hands over to Tollex. The launcher's differences are branches on
// the configured variant.
#include <functional>
#include <string>

#include "common/ini_access.h"
#include "common/log_writer.h"
#include "common/system_utilities.h"
#include "common/update_config.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/message_boxes.h"

namespace morvalen::client {

inline constexpr std::string_view kLauncherPath = "C:\\Morvalen\\Update\\Tollink.exe";
inline constexpr std::string_view kLauncherUpgradePath = "C:\\Morvalen\\Update\\Tollink.exe_Upgrade";
inline constexpr std::string_view kOldServiceClientPath = "C:\\Morvalen\\Update\\Selvane.exe";

struct SelfReplacementContext {
  common::UpdateConfig& config;
  common::LogWriter& log;
  common::IniAccess& ini;
  platform::FileSystem& files;
  const platform::Clock& clock;
  platform::MessageBoxes& boxes;
  common::SystemUtilities& system;
  std::function<void()> close_window;  // closes the window, which ends the program at once
};

class SelfReplacement {
 public:
  explicit SelfReplacement(SelfReplacementContext context) : ctx_(std::move(context)) {}

  // Window creation, started without a program code. A service not used
  // closes the window (the program ends) after removing the logon start.
  int UpdateInitialSet();
  int UpdateStartSet();
  int UpdateSystemChange();
  // Program end. 1, or 0 after an error (logged).
  int TollinkChange();

 private:
  bool StartedForOneProgram() const;
  void MoveOldServiceClient(std::string_view suffix);
  void RemoveOldShortcuts();
  void LogSwap(bool ok, const std::string& message);

  SelfReplacementContext ctx_;
};

}  // namespace morvalen::client
