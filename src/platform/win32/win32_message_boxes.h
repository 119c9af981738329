#pragma once
// Message boxes through MessageBoxW. A box with the single button Yes is a
// one-button box whose button is labelled with the system's Yes text.
#include "platform/message_boxes.h"

namespace morvalen::platform {

class Win32MessageBoxes final : public MessageBoxes {
 public:
  MessageBoxAnswer Show(const MessageBoxRequest& request) override;
  bool CloseByCaption(std::string_view caption) override;
};

}  // namespace morvalen::platform
