#pragma once
// A plain panel: a child window painted in the dark panel colour, with an
// optional one-pixel flat border, its pictures and its painted labels. It
// passes its controls' notifications and colour requests on to a handler, or
// else to its parent, so a window's controls can be grouped in panels without
// changing who answers them.
#include <windows.h>

#include <optional>
#include <vector>

#include "ui/win32/dark_style.h"

namespace morvalen::ui::win32 {

class PanelHandler {
 public:
  virtual ~PanelHandler() = default;
  // WM_COMMAND, WM_CTLCOLOR*, WM_DRAWITEM of the panel's controls; nullopt
  // lets the parent answer.
  virtual std::optional<LRESULT> OnPanelMessage(HWND panel, UINT message, WPARAM wparam, LPARAM lparam) = 0;
};

// A picture the panel paints itself, at a place of its client area: a
// picture without behaviour needs no window of its own. `draw` paints it
// into `area`.
struct PanelPicture {
  RECT place;
  void (*draw)(HDC dc, RECT area);
};

struct PanelLook {
  bool flat_border = false;
  Surface surface = Surface::kPanel;
  std::vector<PanelPicture> pictures = {};
};

// Registers the class once per process; false when that fails.
bool RegisterPanelClass(HINSTANCE instance, const DarkStyle& style);
HWND CreatePanel(HWND parent, int id, RECT place, PanelLook look, bool visible);
void SetPanelHandler(HWND panel, PanelHandler* handler);

}  // namespace morvalen::ui::win32
