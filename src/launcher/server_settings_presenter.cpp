/*
 * Mediates between the server settings form and the settings file. Fill puts the loaded values
 * into the three fields, and edits to the port and time-out fields are stripped to digits. A save
 * writes all three fields, Base64-encoded, under UpdateInfo. OnSaveClick catches errors from Save
 * and logs them with handle 0; both the error box and the success box appear only when
 * MessageOutput is set.
 */
#include "launcher/server_settings_presenter.h"

#include "common/exception_text.h"
#include "common/value_encoding.h"
#include "platform/text_codec.h"

namespace morvalen::launcher {
namespace {

struct StoredField {
  ServerField field;
  std::string_view key;
};
// Sets the order of the writes and the settings key of each field: address, then port, then
// time-out.
constexpr StoredField kStoredFields[] = {
    {ServerField::kAddress, "SI"}, {ServerField::kPort, "SP"}, {ServerField::kTimeOut, "ST"}};

bool IsNumeric(ServerField field) { return field != ServerField::kAddress; }

}  // namespace

// Keeps ASCII digits only, so "-5" gives "5" and " 30 " gives "30"; a text without digits becomes
// empty.
std::string DigitsOnly(std::string_view text) {
  std::string digits;
  for (char c : text)
    if (c >= '0' && c <= '9') digits += c;
  return digits;
}

ServerSettingsPresenter::ServerSettingsPresenter(ServerSettingsView& view, common::UpdateConfig& config,
                                                 common::IniAccess& ini, platform::MessageBoxes& boxes,
                                                 platform::WindowHandle owner)
    : view_(view), config_(config), ini_(ini), boxes_(boxes), owner_(owner) {}

void ServerSettingsPresenter::Fill(const common::ServerSettings& settings) {
  view_.SetFieldText(ServerField::kAddress, settings.Addr);
  view_.SetFieldText(ServerField::kPort, std::to_string(settings.Port));
  view_.SetFieldText(ServerField::kTimeOut, std::to_string(settings.ConnectTimeOut));
}

void ServerSettingsPresenter::OnFieldEdited(ServerField field) {
  if (!IsNumeric(field)) return;
  // Typing is limited to digits by the edit itself; a paste is not.
  const std::string text = view_.FieldText(field);
  const std::string digits = DigitsOnly(text);
  // The field is rewritten only when something was dropped, so "12a3" becomes "123" and a clean
  // value is left alone.
  if (digits != text) view_.SetFieldText(field, digits);
}

void ServerSettingsPresenter::OnSaveClick() {
  try {
    Save();
  } catch (const std::exception& error) {
    // Any std::exception from Save lands here, including one thrown after earlier fields were
    // already written.
    common::LogWriter& log = ini_.log();
    log.LogFileWrite(0, "E1", "uClient.btnSaveClick", common::ExceptionText(error), "-1");
    if (config_.MessageOutput)
      boxes_.Show({.text = platform::Utf8ToAnsi("연결 정보 저장을 실패하였습니다.       \r\n\r\n") +
                           common::ExceptionClassName(error) + ", " + error.what(),
                   .caption = {},
                   .icon = platform::MessageBoxIcon::kError,
                   .buttons = platform::MessageBoxButtons::kOk,
                   .owner = owner_});
  }
}

void ServerSettingsPresenter::Save() {
  for (const StoredField& stored : kStoredFields) {
    std::string text = view_.FieldText(stored.field);
    // Port and time-out are stored as digits only, whatever the field holds; the address is stored
    // as typed.
    if (IsNumeric(stored.field)) text = DigitsOnly(text);
    // A failed write is logged by IniWrite; the next field is still written.
    (void)ini_.IniWrite(config_.ConfigFilePath, "UpdateInfo", stored.key, common::EncodeString(ini_.log(), text));
  }
  // The confirmation comes after the loop over all three fields.
  if (config_.MessageOutput)
    boxes_.Show({.text = platform::Utf8ToAnsi("서버 연결 정보를 저장하였습니다.       "),
                 .caption = {},
                 .icon = platform::MessageBoxIcon::kInformation,
                 .buttons = platform::MessageBoxButtons::kOk,
                 .owner = owner_});
}

}  // namespace morvalen::launcher
