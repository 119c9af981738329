#pragma once
// Modal message boxes of the programs. Texts are in the ANSI code page;
// a run of blanks at the end of a text belongs to it and is shown as given.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/window_finder.h"

namespace morvalen::platform {

enum class MessageBoxIcon { kNone, kInformation, kQuestion, kWarning, kError };

enum class MessageBoxButtons {
  kOk,     // one OK button
  kYes,    // one Yes button (the report boxes)
  kYesNo,  // Yes and No; closing the box counts as No
};

enum class MessageBoxAnswer { kOk, kYes, kNo, kFailed };

enum class MessageBoxPlacement {
  // Brought to the front and kept above every window, owned by `owner`: the
  // update programs run hidden and at logon, where nothing else shows a box.
  kTopmost,
  // A dialog of the calling thread's active window (`owner` is not used),
  // kept in the window order like that window: the card terminal's notices.
  kOverActiveWindow,
};

struct MessageBoxRequest {
  std::string text;
  std::string caption;  // empty: the standard caption of the icon's kind ("정보", "오류" ...)
  MessageBoxIcon icon = MessageBoxIcon::kNone;
  MessageBoxButtons buttons = MessageBoxButtons::kOk;
  WindowHandle owner = 0;
  MessageBoxPlacement placement = MessageBoxPlacement::kTopmost;
};

class MessageBoxes {
 public:
  virtual ~MessageBoxes() = default;
  // Shows the box and waits for the answer. kFailed when it could not be shown.
  // A box with one button that is closed from outside answers that button.
  virtual MessageBoxAnswer Show(const MessageBoxRequest& request) = 0;
  // Asks the top-level window whose title is exactly `caption` to close, as
  // a box that closes itself after a while does: the caller's timer calls
  // this while Show waits. False when no such window exists.
  virtual bool CloseByCaption(std::string_view caption) = 0;
};

}  // namespace morvalen::platform
