#pragma once
// The receipt prompt: "정상결제 되었습니다", "영수증을 출력하시겠습니까?", the
// buttons "예" and "아니요", and the eight receipt fields in boxes outside the
// visible area. Modal over the main window.
#include <winsock2.h>
#include <windows.h>

#include "approval/result_lines.h"
#include "approval/terminal_services.h"

namespace morvalen::approval::win32 {

void RunReceiptWindow(TerminalServices& services, HWND owner, const ReceiptData& receipt);

}  // namespace morvalen::approval::win32
