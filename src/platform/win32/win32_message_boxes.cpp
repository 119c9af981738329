#include "platform/win32/win32_message_boxes.h"

#include <windows.h>

#include "platform/win32/wide_text.h"

namespace morvalen::platform {
namespace {

// The Yes caption of the Korean system dialogs.
constexpr wchar_t kYesText[] = L"\uC608(&Y)";

// Relabels the OK button of the box being created on this thread. The hook
// lives only while MessageBoxW runs and is removed at the box's activation.
thread_local HHOOK g_relabel_hook = nullptr;

LRESULT CALLBACK RelabelOkButton(int code, WPARAM wparam, LPARAM lparam) {
  HHOOK hook = g_relabel_hook;
  if (code == HCBT_ACTIVATE) {
    HWND box = reinterpret_cast<HWND>(wparam);
    if (HWND ok = ::GetDlgItem(box, IDOK)) ::SetWindowTextW(ok, kYesText);
    ::UnhookWindowsHookEx(hook);
    g_relabel_hook = nullptr;
  }
  return ::CallNextHookEx(hook, code, wparam, lparam);
}

UINT IconFlag(MessageBoxIcon icon) {
  switch (icon) {
    case MessageBoxIcon::kInformation: return MB_ICONINFORMATION;
    case MessageBoxIcon::kQuestion: return MB_ICONQUESTION;
    case MessageBoxIcon::kWarning: return MB_ICONWARNING;
    case MessageBoxIcon::kError: return MB_ICONERROR;
    case MessageBoxIcon::kNone: break;
  }
  return 0;
}

// The caption a standard dialog of the kind shows on a Korean system
// ("정보", "확인", "경고", "오류"); the system's own default would be "오류" for every kind.
const wchar_t* StandardCaption(MessageBoxIcon icon) {
  switch (icon) {
    case MessageBoxIcon::kInformation: return L"\uC815\uBCF4";
    case MessageBoxIcon::kQuestion: return L"\uD655\uC778";
    case MessageBoxIcon::kWarning: return L"\uACBD\uACE0";
    case MessageBoxIcon::kError: return L"\uC624\uB958";
    case MessageBoxIcon::kNone: break;
  }
  return nullptr;
}

MessageBoxAnswer ToAnswer(int result, MessageBoxButtons buttons) {
  switch (result) {
    case IDYES: return MessageBoxAnswer::kYes;
    case IDNO: return MessageBoxAnswer::kNo;
    case IDOK:
    case IDCANCEL:  // closed from outside or with Esc
      if (buttons == MessageBoxButtons::kYesNo) return MessageBoxAnswer::kNo;
      return buttons == MessageBoxButtons::kYes ? MessageBoxAnswer::kYes : MessageBoxAnswer::kOk;
    default: return MessageBoxAnswer::kFailed;
  }
}

}  // namespace

MessageBoxAnswer Win32MessageBoxes::Show(const MessageBoxRequest& request) {
  const std::wstring text = win32::AnsiToWide(request.text);
  const std::wstring caption = win32::AnsiToWide(request.caption);
  const bool over_active = request.placement == MessageBoxPlacement::kOverActiveWindow;
  UINT flags = IconFlag(request.icon) | (over_active ? 0 : MB_SETFOREGROUND | MB_TOPMOST);
  flags |= request.buttons == MessageBoxButtons::kYesNo ? MB_YESNO : MB_OK;
  const HWND owner = over_active ? ::GetActiveWindow() : reinterpret_cast<HWND>(request.owner);
  if (request.buttons == MessageBoxButtons::kYes && !g_relabel_hook)
    g_relabel_hook = ::SetWindowsHookExW(WH_CBT, RelabelOkButton, nullptr, ::GetCurrentThreadId());
  const int result = ::MessageBoxW(owner, text.c_str(),
                                   caption.empty() ? StandardCaption(request.icon) : caption.c_str(), flags);
  if (g_relabel_hook) {  // the box never activated
    ::UnhookWindowsHookEx(g_relabel_hook);
    g_relabel_hook = nullptr;
  }
  return ToAnswer(result, request.buttons);
}

bool Win32MessageBoxes::CloseByCaption(std::string_view caption) {
  HWND window = ::FindWindowW(nullptr, win32::AnsiToWide(caption).c_str());
  return window && ::PostMessageW(window, WM_CLOSE, 0, 0);
}

}  // namespace morvalen::platform
