#pragma once
// The launcher's server settings panel pnlServer: three masked edits (address,
// port, time-out) and a save button. Texts are in the ANSI code page.
#include <string>
#include <string_view>

namespace morvalen::launcher {

enum class ServerField { kAddress, kPort, kTimeOut };  // edtSI, edtSP, edtST

class ServerSettingsView {
 public:
  virtual ~ServerSettingsView() = default;
  virtual std::string FieldText(ServerField field) const = 0;
  // Sets the text without raising the edit event.
  virtual void SetFieldText(ServerField field, std::string_view text) = 0;
};

class ServerSettingsEvents {
 public:
  virtual ~ServerSettingsEvents() = default;
  // The text of an edit changed (typed or pasted).
  virtual void OnFieldEdited(ServerField field) = 0;
  virtual void OnSaveClick() = 0;  // btnSave
};

}  // namespace morvalen::launcher
