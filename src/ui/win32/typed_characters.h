#pragma once
// Text boxes that show only the characters their window lets through.
#include <windows.h>

#include <functional>

namespace morvalen::ui::win32 {

// Decides whether a text box shows a character typed into it.
using TypedCharacterFilter = std::function<bool(wchar_t)>;
// Hands each character typed into `box` to `filter` first, on the window
// thread; the box gets the character only when the filter returns true (a
// filter that throws keeps it out). `filter` must outlive the box.
void FilterTypedCharacters(HWND box, const TypedCharacterFilter& filter);

}  // namespace morvalen::ui::win32
