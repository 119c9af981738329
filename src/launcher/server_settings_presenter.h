#pragma once
// Rules of the launcher's server settings panel: the edits show the settings
// loaded at start; port and time-out hold digits only; saving stores the three
// texts encoded in [UpdateInfo] SI, SP and ST of UpdateConfig.ini. The values
// take effect at the next start of either update program.
#include <string>
#include <string_view>

#include "common/ini_access.h"
#include "common/server_settings.h"
#include "common/update_config.h"
#include "launcher/server_settings_view.h"
#include "platform/message_boxes.h"

namespace morvalen::launcher {

// The text with every character that is not a decimal digit removed.
std::string DigitsOnly(std::string_view text);

class ServerSettingsPresenter final : public ServerSettingsEvents {
 public:
  ServerSettingsPresenter(ServerSettingsView& view, common::UpdateConfig& config, common::IniAccess& ini,
                          platform::MessageBoxes& boxes, platform::WindowHandle owner = 0);

  // The loaded settings: the decoded address, and port and time-out as decimal numbers.
  void Fill(const common::ServerSettings& settings);

  // ServerSettingsEvents
  void OnFieldEdited(ServerField field) override;
  // btnSaveClick: writes SI, SP, ST in this order; the box when MessageOutput is on.
  void OnSaveClick() override;

 private:
  void Save();

  ServerSettingsView& view_;
  common::UpdateConfig& config_;
  common::IniAccess& ini_;
  platform::MessageBoxes& boxes_;
  platform::WindowHandle owner_;
};

}  // namespace morvalen::launcher
