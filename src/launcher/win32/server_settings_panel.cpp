#include "launcher/win32/server_settings_panel.h"

#include "client/win32/pictures.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/window_text.h"

namespace morvalen::launcher::win32 {
namespace {

using client::win32::Surface;

struct FieldPlace {
  const wchar_t* caption;
  int label_id, label_x, edit_id, edit_x;
  bool digits_only;
};
// SI, SP, ST in the order of ServerField.
constexpr FieldPlace kFields[] = {
    {L"SI", kLabel1, 7, kEdtSI, 29, false},
    {L"SP", kLabel2, 139, kEdtSP, 161, true},
    {L"ST", kLabel3, 271, kEdtST, 293, true},
};
constexpr int kTop = 8, kHeight = 21, kLabelWidth = 20, kEditWidth = 105;

HWND Child(HWND panel, const wchar_t* window_class, const wchar_t* text, DWORD style, int id, int x, int y, int w,
           int h, HFONT font) {
  HWND control = ::CreateWindowExW(0, window_class, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, panel,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                   reinterpret_cast<HINSTANCE>(::GetWindowLongPtrW(panel, GWLP_HINSTANCE)), nullptr);
  client::win32::ApplyFont(control, font);
  return control;
}

}  // namespace

std::unique_ptr<Win32ServerSettingsPanel> Win32ServerSettingsPanel::Create(HWND panel,
                                                                           const client::win32::DarkStyle& style) {
  if (!panel) return nullptr;
  auto view = std::make_unique<Win32ServerSettingsPanel>(Key{}, panel, style);
  view->CreateControls();
  client::win32::SetPanelHandler(panel, view.get());
  return view;
}

Win32ServerSettingsPanel::~Win32ServerSettingsPanel() {
  if (::IsWindow(panel_)) client::win32::SetPanelHandler(panel_, nullptr);
}

void Win32ServerSettingsPanel::CreateControls() {
  const HFONT small = style_.SmallFont();
  for (size_t i = 0; i < std::size(kFields); ++i) {
    const FieldPlace& f = kFields[i];
    // The labels show only their border around the centred caption.
    labels_[i] = Child(panel_, L"STATIC", f.caption, SS_CENTER | SS_CENTERIMAGE | WS_BORDER, f.label_id, f.label_x,
                       kTop, kLabelWidth, kHeight, small);
    edits_[i] = Child(panel_, L"EDIT", L"", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL | ES_PASSWORD |
                                                (f.digits_only ? ES_NUMBER : 0),
                      f.edit_id, f.edit_x, kTop, kEditWidth, kHeight, small);
    ::SendMessageW(edits_[i], EM_SETPASSWORDCHAR, L'*', 0);
  }
  save_ = Child(panel_, L"BUTTON", L"", BS_OWNERDRAW | WS_TABSTOP, kBtnSave, 404, 6, 35, 25, small);
  hints_.Add(panel_, save_, platform::win32::Utf8ToWide("서버 연결 정보 저장"));
  hints_.Show(nullptr);
}

HWND Win32ServerSettingsPanel::Edit(ServerField field) const { return edits_[static_cast<int>(field)]; }

std::string Win32ServerSettingsPanel::FieldText(ServerField field) const {
  return platform::win32::WideToAnsi(platform::win32::WindowText(Edit(field)));
}

void Win32ServerSettingsPanel::SetFieldText(ServerField field, std::string_view text) {
  setting_text_ = true;
  ::SetWindowTextW(Edit(field), platform::win32::AnsiToWide(text).c_str());
  setting_text_ = false;
}

std::optional<LRESULT> Win32ServerSettingsPanel::OnPanelMessage(HWND, UINT message, WPARAM wparam, LPARAM lparam) {
  const HWND control = reinterpret_cast<HWND>(lparam);
  switch (message) {
    case WM_COMMAND: {
      const int id = LOWORD(wparam), code = HIWORD(wparam);
      if (!events_) return 0;
      if (id == kBtnSave && code == BN_CLICKED) events_->OnSaveClick();
      for (size_t i = 0; i < std::size(kFields); ++i)
        if (id == kFields[i].edit_id && code == EN_CHANGE && !setting_text_)
          events_->OnFieldEdited(static_cast<ServerField>(i));
      return 0;
    }
    case WM_CTLCOLORSTATIC:
      for (HWND label : labels_)
        if (control == label) return style_.Colour(reinterpret_cast<HDC>(wparam), Surface::kLabelBlue);
      return std::nullopt;
    case WM_CTLCOLOREDIT:
      return style_.Colour(reinterpret_cast<HDC>(wparam), Surface::kWindow);
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lparam);
      if (item->CtlID != kBtnSave) return std::nullopt;
      client::win32::DrawSaveGlyph(item->hDC, item->rcItem, (item->itemState & ODS_SELECTED) != 0);
      return TRUE;
    }
    default:
      return std::nullopt;
  }
}

}  // namespace morvalen::launcher::win32
