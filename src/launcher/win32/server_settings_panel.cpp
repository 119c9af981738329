/*
 * Builds the server settings controls inside a panel the main window owns and turns their
 * notifications into ServerSettingsEvents calls. Create makes the labels, masked edits and
 * owner-drawn save button, then registers the object as the panel's handler; the destructor
 * unregisters it. OnPanelMessage forwards save clicks and edit changes, colours labels and edits
 * from the dark style and paints the button. SetFieldText raises a flag while it writes so that
 * the change notification it causes is not passed on.
 */
#include "launcher/win32/server_settings_panel.h"

#include "platform/win32/wide_text.h"
#include "platform/win32/window_text.h"
#include "ui/win32/child_window.h"
#include "ui/win32/solid_fill.h"

namespace morvalen::launcher::win32 {
namespace {

using ui::win32::CreateChild;
using ui::win32::FillSolid;
using ui::win32::Place;
using ui::win32::Surface;

// Where one label and its edit sit, and whether the edit accepts only digits as typed.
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
// All controls share one row: e.g. the SI label spans x 7 to 27, its edit 29 to 134, and the SP
// label begins at 139.
constexpr int kTop = 8, kHeight = 21, kLabelWidth = 20, kEditWidth = 105;

// A small disk on a button face of the given rectangle; `pressed` shifts it.
void DrawSaveGlyph(HDC dc, RECT area, bool pressed) {
  // A pressed button is filled with the track colour, a released one with the panel colour.
  FillSolid(dc, area, pressed ? ui::win32::kTrackColour : ui::win32::kPanelColour);
  // The frame is drawn only when the brush could be created.
  platform::win32::UniqueBrush border(::CreateSolidBrush(ui::win32::kBorderColour));
  if (border) ::FrameRect(dc, &area, border.get());
  // Moving the glyph one pixel right and down makes the button look pushed in.
  const int shift = pressed ? 1 : 0;
  // For a 35 by 25 item rectangle at the origin the centre is (17, 12), or (18, 13) while pressed.
  const int cx = (area.left + area.right) / 2 + shift, cy = (area.top + area.bottom) / 2 + shift;
  FillSolid(dc, {cx - 8, cy - 8, cx + 8, cy + 8}, ui::win32::kAccentColour);  // the body
  FillSolid(dc, {cx - 5, cy + 1, cx + 5, cy + 7}, ui::win32::kTextColour);  // its label
  FillSolid(dc, {cx - 4, cy - 8, cx + 4, cy - 3}, RGB(20, 44, 80));  // its shutter
}

}  // namespace

std::unique_ptr<Win32ServerSettingsPanel> Win32ServerSettingsPanel::Create(HWND panel,
                                                                           const ui::win32::DarkStyle& style) {
  // A missing panel yields nullptr and no controls.
  if (!panel) return nullptr;
  auto view = std::make_unique<Win32ServerSettingsPanel>(Key{}, panel, style);
  // Controls exist before the handler is registered, so the panel's messages never reach a
  // half-built view.
  view->CreateControls();
  ui::win32::SetPanelHandler(panel, view.get());
  return view;
}

Win32ServerSettingsPanel::~Win32ServerSettingsPanel() {
  // Unregisters only while the panel window still exists.
  if (::IsWindow(panel_)) ui::win32::SetPanelHandler(panel_, nullptr);
}

void Win32ServerSettingsPanel::CreateControls() {
  const HFONT small = style_.SmallFont();
  for (size_t i = 0; i < std::size(kFields); ++i) {
    const FieldPlace& f = kFields[i];
    // The labels show only their border around the centred caption.
    labels_[i] = CreateChild(panel_, L"STATIC", f.caption, WS_VISIBLE | SS_CENTER | SS_CENTERIMAGE | WS_BORDER,
                             f.label_id, Place(f.label_x, kTop, kLabelWidth, kHeight), small);
    // Every edit masks its text with '*'; ES_NUMBER blocks typed non-digits in port and time-out,
    // but pasted text can still get in, which is why the presenter filters too.
    edits_[i] = CreateChild(panel_, L"EDIT", L"",
                            WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL | ES_PASSWORD |
                                (f.digits_only ? ES_NUMBER : 0),
                            f.edit_id, Place(f.edit_x, kTop, kEditWidth, kHeight), small);
    ::SendMessageW(edits_[i], EM_SETPASSWORDCHAR, L'*', 0);
  }
  // The owner-drawn save button is painted in WM_DRAWITEM and gets a hover hint.
  save_ = CreateChild(panel_, L"BUTTON", L"", WS_VISIBLE | BS_OWNERDRAW | WS_TABSTOP, kBtnSave, Place(404, 6, 35, 25),
                      small);
  hints_.Add(panel_, save_, platform::win32::Utf8ToWide("서버 연결 정보 저장"));
  hints_.Show(nullptr);
}

// Indexes by the enum's value, which follows the order of kFields.
HWND Win32ServerSettingsPanel::Edit(ServerField field) const { return edits_[static_cast<int>(field)]; }

std::string Win32ServerSettingsPanel::FieldText(ServerField field) const {
  return platform::win32::WindowAnsiText(Edit(field));
}

void Win32ServerSettingsPanel::SetFieldText(ServerField field, std::string_view text) {
  // The edit sends its change notification while SetWindowAnsiText runs; the flag makes
  // OnPanelMessage ignore it, so the presenter's own filtered write does not call OnFieldEdited
  // again.
  setting_text_ = true;
  platform::win32::SetWindowAnsiText(Edit(field), text);
  setting_text_ = false;
}

std::optional<LRESULT> Win32ServerSettingsPanel::OnPanelMessage(HWND, UINT message, WPARAM wparam, LPARAM lparam) {
  const HWND control = reinterpret_cast<HWND>(lparam);
  switch (message) {
    case WM_COMMAND: {
      const int id = LOWORD(wparam), code = HIWORD(wparam);
      // Before SetEvents, commands are consumed without effect.
      if (!events_) return 0;
      if (id == kBtnSave && code == BN_CLICKED) events_->OnSaveClick();
      for (size_t i = 0; i < std::size(kFields); ++i)
        if (id == kFields[i].edit_id && code == EN_CHANGE && !setting_text_)
          events_->OnFieldEdited(static_cast<ServerField>(i));
      return 0;
    }
    case WM_CTLCOLORSTATIC:
      // Only the three labels get the blue label colour; other statics keep the default handling.
      for (HWND label : labels_)
        if (control == label) return style_.Colour(reinterpret_cast<HDC>(wparam), Surface::kLabelBlue);
      return std::nullopt;
    case WM_CTLCOLOREDIT:
      return style_.Colour(reinterpret_cast<HDC>(wparam), Surface::kWindow);
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lparam);
      // Other owner-drawn items are left to default handling; the save button returns TRUE after
      // painting.
      if (item->CtlID != kBtnSave) return std::nullopt;
      DrawSaveGlyph(item->hDC, item->rcItem, (item->itemState & ODS_SELECTED) != 0);
      return TRUE;
    }
    default:
      return std::nullopt;
  }
}

}  // namespace morvalen::launcher::win32
