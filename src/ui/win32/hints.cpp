/*
 * Keeps the hover hints of controls and gives them to a single tooltip window once Show has made
 * it. Before Show the hints are only stored; afterwards Append and SetText pass each change
 * straight to the tooltip.
 */
#include "ui/win32/hints.h"

#include <commctrl.h>

#include "ui/win32/child_window.h"
#include "ui/win32/fonts.h"

namespace morvalen::ui::win32 {
namespace {

// The control's handle serves as the tool id; at_place ties it to a rectangle of the parent, and
// the other form ties it to the control window itself (TTF_IDISHWND).
TOOLINFOW Tool(const HWND owner, const HWND control, bool at_place, const std::wstring& text) {
  TOOLINFOW tool{};
  tool.cbSize = TTTOOLINFOW_V2_SIZE;
  tool.uId = reinterpret_cast<UINT_PTR>(control);
  if (at_place) {
    // The tooltip watches the parent over the place of a control that is never shown.
    tool.uFlags = TTF_SUBCLASS;
    tool.hwnd = ::GetParent(control);
    tool.rect = PlaceInParent(control);
  } else {
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = owner;
  }
  // The text points into the hint's own string and is read while the message is sent.
  tool.lpszText = const_cast<wchar_t*>(text.c_str());
  return tool;
}

}  // namespace

Hints::~Hints() {
  // The tooltip belongs to the owner's top-level window and may have gone with it.
  if (tooltip_ && ::IsWindow(tooltip_)) ::DestroyWindow(tooltip_);
}

void Hints::Add(HWND owner, HWND control, std::wstring text) { Append({owner, control, false, std::move(text)}); }

void Hints::AddAtPlace(HWND owner, HWND label, std::wstring text) { Append({owner, label, true, std::move(text)}); }

void Hints::Append(Hint hint) {
  // A hint without an owner or a control is dropped without notice.
  if (!hint.owner || !hint.control) return;
  hints_.push_back(std::move(hint));
  if (tooltip_) AddTool(hints_.back());
}

void Hints::SetText(HWND control, std::wstring text) {
  // Only the first hint of the control is changed; before Show only its stored text changes.
  for (Hint& hint : hints_) {
    if (hint.control != control) continue;
    hint.text = std::move(text);
    if (tooltip_) {
      TOOLINFOW tool = Tool(hint.owner, hint.control, hint.at_place, hint.text);
      ::SendMessageW(tooltip_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
    }
    return;
  }
}

void Hints::Show(HFONT font) {
  if (shown_ || hints_.empty()) return;
  // shown_ is set before the tooltip is made, so a failed creation is not tried again.
  shown_ = true;
  INITCOMMONCONTROLSEX common{sizeof common, ICC_BAR_CLASSES};
  ::InitCommonControlsEx(&common);
  // The tooltip is owned by the top-level window of the first hint's owner.
  tooltip_ = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, 0,
                               0, 0, 0, ::GetAncestor(hints_.front().owner, GA_ROOT), nullptr, nullptr, nullptr);
  // Without a tooltip the hints stay stored but never appear.
  if (!tooltip_) return;
  ApplyFont(tooltip_, font);
  for (const Hint& hint : hints_) AddTool(hint);
}

void Hints::AddTool(const Hint& hint) {
  TOOLINFOW tool = Tool(hint.owner, hint.control, hint.at_place, hint.text);
  ::SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

}  // namespace morvalen::ui::win32
