#pragma once
// Message boxes of the native build: each request is recorded and answered
// from a queue that the test fills; an empty queue answers the box's first
// button (OK or Yes).
#include <deque>
#include <vector>

#include "platform/message_boxes.h"

namespace morvalen::platform {

class RecordingMessageBoxes final : public MessageBoxes {
 public:
  std::deque<MessageBoxAnswer> answers;

  const std::vector<MessageBoxRequest>& shown() const { return shown_; }
  const std::vector<std::string>& close_requests() const { return close_requests_; }

  MessageBoxAnswer Show(const MessageBoxRequest& request) override {
    shown_.push_back(request);
    if (!answers.empty()) {
      MessageBoxAnswer answer = answers.front();
      answers.pop_front();
      return answer;
    }
    return request.buttons == MessageBoxButtons::kOk ? MessageBoxAnswer::kOk : MessageBoxAnswer::kYes;
  }
  bool CloseByCaption(std::string_view caption) override {
    close_requests_.emplace_back(caption);
    return false;
  }

 private:
  std::vector<MessageBoxRequest> shown_;
  std::vector<std::string> close_requests_;
};

}  // namespace morvalen::platform
