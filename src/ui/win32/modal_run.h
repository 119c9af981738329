#pragma once
// A window run modally over its owner, as the system's dialogs are: the owner
// is disabled meanwhile, Tab moves between the window's controls and the
// arrow keys choose among option buttons; the owner and the window that was
// active get back what they had.
#include <windows.h>

namespace morvalen::ui::win32 {

// Shows `window` above `owner` (which is disabled meanwhile) and runs
// messages until `done` becomes true or the window is gone.
void RunModal(HWND window, HWND owner, const bool& done);

// Shows `window` modally (see RunModal) and destroys it afterwards unless
// it is already gone.
void RunModalThenDestroy(HWND window, HWND owner, const bool& done);

// A small modal popup of `width` x `height`, centred across `owner` and
// `top` pixels below its top edge; `self` reaches the procedure as the
// creation parameter.
HWND CreateOwnedPopup(const wchar_t* class_name, HWND owner, int width, int height, int top, void* self);

}  // namespace morvalen::ui::win32
