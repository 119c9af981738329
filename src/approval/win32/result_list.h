#pragma once
// The main window's result list: lines of text inside a one-pixel border,
// with a vertical scroll bar, enabled while they do not fit. It draws itself in one
// pass: the system list box makes Wine redo its frame and bar on every
// change, tens of milliseconds the operator waits after each approval. It
// answers the list box messages a reader of the lines uses (LB_ADDSTRING,
// LB_RESETCONTENT, LB_GETCOUNT, LB_GETTEXTLEN, LB_GETTEXT) and asks its
// parent for its colours with WM_CTLCOLORLISTBOX, as a list box does.
#include <windows.h>

namespace morvalen::approval::win32 {

inline constexpr wchar_t kResultListClass[] = L"MorvalenResultList";

// A visible child list of parent; nullptr when it cannot be made.
HWND CreateResultList(HWND parent, int x, int y, int width, int height, int id);

}  // namespace morvalen::approval::win32
