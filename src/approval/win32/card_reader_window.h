#pragma once
// The card-reader window (340 x 140): "카드를 읽혀주세요", a "취소" button and
// a text box outside the visible area that holds the focus and receives the
// reader's keystrokes. Modal over the main window.
#include <winsock2.h>
#include <windows.h>

#include "approval/main_presenter.h"

namespace morvalen::approval::win32 {

void RunCardReaderWindow(TerminalServices& services, HWND owner, CardInquiryTarget& target);

}  // namespace morvalen::approval::win32
