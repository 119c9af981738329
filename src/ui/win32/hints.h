#pragma once
// The hover hints of a window's controls. The tooltip window behind them,
// and the common-controls library it comes from, are made only when Show()
// is called: the main window calls it a quarter second after it is made, so
// a start does not wait for something the user cannot see before pointing
// at a control.
#include <windows.h>

#include <string>
#include <vector>

namespace morvalen::ui::win32 {

class Hints {
 public:
  Hints() = default;
  ~Hints();
  Hints(const Hints&) = delete;
  Hints& operator=(const Hints&) = delete;

  // The hint of control, a child of owner (the window whose mouse messages
  // the tooltip watches).
  void Add(HWND owner, HWND control, std::wstring text);
  // The hint of a label painted by its parent: shown over the label's place.
  void AddAtPlace(HWND owner, HWND label, std::wstring text);
  // Replaces the text of control's hint.
  void SetText(HWND control, std::wstring text);
  // Makes the tooltip, in font, with every hint so far; later hints join it
  // at once. Nothing happens on a second call.
  void Show(HFONT font);

 private:
  struct Hint {
    HWND owner;
    HWND control;
    bool at_place;
    std::wstring text;
  };

  void Append(Hint hint);
  void AddTool(const Hint& hint);

  std::vector<Hint> hints_;
  HWND tooltip_ = nullptr;
  bool shown_ = false;
};

}  // namespace morvalen::ui::win32
