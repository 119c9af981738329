#pragma once
// The Win32 view of the launcher's server settings panel pnlServer: built
// inside the panel container that the main window provides, at the designed
// places. It forwards edits and the save click; the presenter decides.
#include <windows.h>

#include <memory>

#include "launcher/server_settings_view.h"
#include "ui/win32/dark_style.h"
#include "ui/win32/hints.h"
#include "ui/win32/panel_window.h"

namespace morvalen::launcher::win32 {

enum ControlId : int {
  kLabel1 = 171,
  kEdtSI,
  kLabel2,
  kEdtSP,
  kLabel3,
  kEdtST,
  kBtnSave,
};

class Win32ServerSettingsPanel final : public ServerSettingsView, public ui::win32::PanelHandler {
 public:
  // Creates the controls in `panel`; nullptr when the panel is missing.
  static std::unique_ptr<Win32ServerSettingsPanel> Create(HWND panel, const ui::win32::DarkStyle& style);
  struct Key {};
  Win32ServerSettingsPanel(Key, HWND panel, const ui::win32::DarkStyle& style) : panel_(panel), style_(style) {}
  ~Win32ServerSettingsPanel() override;
  Win32ServerSettingsPanel(const Win32ServerSettingsPanel&) = delete;
  Win32ServerSettingsPanel& operator=(const Win32ServerSettingsPanel&) = delete;

  void SetEvents(ServerSettingsEvents* events) { events_ = events; }

  // ServerSettingsView
  std::string FieldText(ServerField field) const override;
  void SetFieldText(ServerField field, std::string_view text) override;

  // PanelHandler
  std::optional<LRESULT> OnPanelMessage(HWND panel, UINT message, WPARAM wparam, LPARAM lparam) override;

 private:
  void CreateControls();
  HWND Edit(ServerField field) const;

  HWND panel_;
  const ui::win32::DarkStyle& style_;
  ServerSettingsEvents* events_ = nullptr;
  HWND labels_[3] = {}, edits_[3] = {}, save_ = nullptr;
  ui::win32::Hints hints_;
  bool setting_text_ = false;
};

}  // namespace morvalen::launcher::win32
